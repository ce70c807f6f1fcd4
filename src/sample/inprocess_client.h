// Requests sent into the application's own request handling on the calling
// thread, with a cookie jar of their own, so each one passes the same
// pipeline (validation, posting, audit, persist) as one from the browser.
#pragma once

#include <map>
#include <string>

#include "base/json.h"
#include "shell/http.h"
#include "shell/router.h"

namespace quilby {

class InProcessClient {
 public:
  explicit InProcessClient(const Router& router) : router_(router) {}

  Answer get(const std::string& path, const std::multimap<std::string, std::string>& query = {});
  Answer send_json(const std::string& method, const std::string& path, const Json& body);
  Answer post_form(const std::string& path, const std::multimap<std::string, std::string>& fields);
  // A multipart form: the text fields and one file in the part `file`.
  Answer post_file(const std::string& path, const std::multimap<std::string, std::string>& fields,
                   const std::string& filename, const std::string& content);

 private:
  Answer run(Request& request);
  const Router& router_;
  std::string session_;  // the session cookie's value, as the browser would keep it
};

}  // namespace quilby
