// The sample builder's side of the in-process client: JSON requests whose
// refusals become SampleError, and the small readers of their answers.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "base/json.h"
#include "sample/inprocess_client.h"

namespace quilby {

class SampleSession {
 public:
  explicit SampleSession(const Router& router) : client_(router) {}

  InProcessClient& client() { return client_; }
  // The answer's JSON; throws SampleError when it is an object with a
  // non-empty `error`, or when the route did not answer with success.
  Json get(const std::string& path, const std::multimap<std::string, std::string>& query = {});
  Json post(const std::string& path, const Json& body);
  Json put(const std::string& path, const Json& body);
  // post, then the new record's id.
  std::int64_t create(const std::string& path, const Json& body);

 private:
  Json checked(const std::string& path, const Answer& answer);
  InProcessClient client_;
};

// The id an answer names: its own `id`, or that of the record it carries.
std::int64_t answer_id(const Json& answer);
// The rows of a list answer: the array itself or the first array it holds.
Json answer_rows(const Json& answer);

}  // namespace quilby
