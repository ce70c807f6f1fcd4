// The small request and answer types that route handlers see. Only the
// server adapter knows the HTTP library; handlers and tests use these.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"

namespace quilby {

struct UploadedFile {
  std::string field;
  std::string filename;
  std::string content_type;
  std::string content;
};

struct Request {
  std::string method;
  std::string path;
  std::string endpoint;                          // name of the matched route
  std::map<std::string, std::string> params;     // path parameters
  std::multimap<std::string, std::string> query;
  std::multimap<std::string, std::string> form;  // url-encoded or multipart fields
  std::vector<UploadedFile> files;
  std::map<std::string, std::string> headers;    // names lower-cased
  std::string body;
  // The body as a JSON object; a missing, malformed or non-object body is {}.
  Json json() const;
  // The body as parsed JSON, a discarded value when it is missing or not JSON.
  // Parsed once (the pipeline does it before taking the database lock);
  // a body nested too deeply is refused with 400.
  const Json& body_json() const;
  std::optional<std::string> query_value(const std::string& name) const;
  std::optional<std::string> form_value(const std::string& name) const;
  const UploadedFile* file(const std::string& field) const;
  std::string header(const std::string& name) const;  // "" when absent
  const std::string& param(const std::string& name) const;
  std::int64_t int_param(const std::string& name) const;

  mutable std::optional<Json> parsed_body{};  // body_json's result, once parsed
};

// The whole number under `key` in the query, from `low` to `high`; the
// fallback when the key is absent; otherwise 400 with `refusal`.
std::int64_t bounded_query(const Request& request, const char* key, std::int64_t fallback, std::int64_t low,
                           std::int64_t high, const std::string& refusal);

// A body read piece by piece while it is sent, for a download too large to
// hold: `read` fills `out` from `offset` and gives the count, 0 at the end.
struct AnswerStream {
  std::uint64_t size = 0;
  std::function<std::size_t(std::uint64_t offset, std::span<char> out)> read;
};

struct Answer {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;
  std::shared_ptr<const AnswerStream> stream;  // when set, sent instead of `body`
  // When set, the body goes out chunked: `body` first, then what each call
  // appends, until a call returns false. It runs after the pipeline, so it
  // takes the database lock itself; a throw cuts the answer short.
  std::function<bool(std::string& out)> more_body;

  static Answer json(const Json& value, int status = 200);
  static Answer text(std::string body, int status = 200);
  static Answer html(std::string body, int status = 200);
  static Answer redirect(const std::string& location);  // 302
  static Answer error(const std::string& path, int status, const std::string& message);
  // {"success": true} with extra members merged in.
  static Answer success(const Json& extra = Json::object());

  void set_header(const std::string& name, const std::string& value);
  std::string header(const std::string& name) const;
};

}  // namespace quilby
