/*
 * Looks up values in a request and builds the answers that go back. The lookups report absence
 * differently: some give nothing or a null pointer, some an empty string, and int_param throws a
 * not-found refusal. The parsed body is kept in the request, so json and body_json share one
 * result. Redirect, error and success are built on the plain JSON, text and HTML makers.
 */
#include "shell/http.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "base/json_fields.h"
#include "base/refusal.h"
#include "base/text.h"
#include "shell/body_json.h"
#include "shell/json_parts.h"

namespace quilby {

namespace {

std::optional<std::string> first_value(const std::multimap<std::string, std::string>& values,
                                       const std::string& name) {
  auto it = values.find(name);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

Answer with_body(std::string body, int status, const char* content_type) {
  Answer a;
  a.status = status;
  a.body = std::move(body);
  a.content_type = content_type;
  return a;
}

}  // namespace

Json Request::json() const {
  const Json& parsed = body_json();
  return parsed.is_object() ? parsed : Json::object();
}

const Json& Request::body_json() const {
  // A failed parse is stored as a discarded value, so it is not repeated; when the parser throws,
  // nothing is stored and the next call parses again.
  if (!parsed_body) parsed_body = parse_body_json(body).value_or(Json(Json::value_t::discarded));
  return *parsed_body;
}

std::optional<std::string> Request::query_value(const std::string& name) const {
  return first_value(query, name);
}

std::optional<std::string> Request::form_value(const std::string& name) const {
  return first_value(form, name);
}

const UploadedFile* Request::file(const std::string& field) const {
  for (const auto& f : files) {
    if (f.field == field) return &f;
  }
  return nullptr;
}

std::string Request::header(const std::string& name) const {
  auto it = headers.find(ascii_lower(name));
  return it == headers.end() ? std::string() : it->second;
}

const std::string& Request::param(const std::string& name) const {
  // Static because the result is a reference, which must outlive the call when the name is absent.
  static const std::string empty;
  auto it = params.find(name);
  return it == params.end() ? empty : it->second;
}

std::int64_t Request::int_param(const std::string& name) const {
  const std::string& text = param(name);
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole text: "12" passes, while "12a", an empty text and a value
  // beyond 64 bits all end as not found.
  if (ec != std::errc() || end != text.data() + text.size()) throw not_found("Not found.");
  return value;
}

std::int64_t bounded_query(const Request& request, const char* key, std::int64_t fallback, std::int64_t low,
                           std::int64_t high, const std::string& refusal) {
  const std::optional<std::string> value = request.query_value(key);
  if (!value) return fallback;
  const std::optional<std::int64_t> number = parse_whole_number(trimmed(*value));
  // Both ends are allowed: with 1 to 100, 100 passes and 101 is refused. The fallback is not
  // checked against the range.
  if (!number || *number < low || *number > high) throw bad_request(refusal);
  return *number;
}

Answer Answer::json(const Json& value, int status) {
  return with_body(json_text(value), status, "application/json");
}

Answer Answer::text(std::string body, int status) {
  return with_body(std::move(body), status, "text/plain; charset=utf-8");
}

Answer Answer::html(std::string body, int status) {
  return with_body(std::move(body), status, "text/html; charset=utf-8");
}

Answer Answer::redirect(const std::string& location) {
  Answer a = html("<!doctype html><title>Redirecting</title><a href=\"" + location + "\">Continue</a>", 302);
  a.set_header("Location", location);
  return a;
}

Answer Answer::error(const std::string& path, int status, const std::string& message) {
  // Tests the start of the path only, so "/api/ping" gets JSON and "/help/api/" gets text.
  if (path.rfind("/api/", 0) == 0) return json(Json{{"error", message}}, status);
  return text(message, status);
}

Answer Answer::success(const Json& extra) {
  Json body = {{"success", true}};
  // Merged after the flag is set, so an extra member named "success" replaces the true.
  for (const auto& [key, value] : extra.items()) body[key] = value;
  return json(body);
}

void Answer::set_header(const std::string& name, const std::string& value) {
  for (auto& [k, v] : headers) {
    // Names match in any case; a replaced header keeps its first spelling and its place in the
    // list.
    if (ascii_lower(k) == ascii_lower(name)) {
      v = value;
      return;
    }
  }
  headers.emplace_back(name, value);
}

std::string Answer::header(const std::string& name) const {
  for (const auto& [k, v] : headers) {
    if (ascii_lower(k) == ascii_lower(name)) return v;
  }
  return {};
}

}  // namespace quilby
