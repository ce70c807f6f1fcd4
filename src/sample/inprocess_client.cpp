/*
 * Sends requests straight into run_pipeline without a socket and remembers the session between
 * calls, as a browser would. Each public method fills in a Request and passes it to run, which
 * attaches the stored cookie and picks up any change from the answer.
 */
#include "sample/inprocess_client.h"

#include "shell/pipeline.h"
#include "shell/session_cookie.h"

namespace quilby {

namespace {

Request base_request(const std::string& method, const std::string& path) {
  Request request;
  request.method = method;
  request.path = path;
  request.headers["host"] = "127.0.0.1";
  return request;
}

}  // namespace

Answer InProcessClient::run(Request& request) {
  if (!session_.empty()) request.headers["cookie"] = std::string(SESSION_COOKIE) + "=" + session_;
  Answer answer = run_pipeline(router_, request);
  const std::string set_cookie = answer.header("Set-Cookie");
  const std::string prefix = std::string(SESSION_COOKIE) + "=";
  // Only a Set-Cookie value that starts with the session cookie's name touches the session; other
  // answers leave it as it was.
  if (set_cookie.rfind(prefix, 0) == 0) {
    // Max-Age=0 is how a server deletes a cookie, so the session is forgotten. Otherwise the value
    // runs up to the first semicolon, or to the end when there is none.
    session_ = set_cookie.find("Max-Age=0") != std::string::npos
                   ? std::string()
                   : set_cookie.substr(prefix.size(), set_cookie.find(';') - prefix.size());
  }
  return answer;
}

Answer InProcessClient::get(const std::string& path, const std::multimap<std::string, std::string>& query) {
  Request request = base_request("GET", path);
  request.query = query;
  return run(request);
}

Answer InProcessClient::send_json(const std::string& method, const std::string& path, const Json& body) {
  Request request = base_request(method, path);
  request.headers["content-type"] = "application/json";
  request.body = body.dump();
  return run(request);
}

Answer InProcessClient::post_form(const std::string& path, const std::multimap<std::string, std::string>& fields) {
  Request request = base_request("POST", path);
  request.headers["content-type"] = "application/x-www-form-urlencoded";
  request.form = fields;
  return run(request);
}

Answer InProcessClient::post_file(const std::string& path, const std::multimap<std::string, std::string>& fields,
                                  const std::string& filename, const std::string& content) {
  Request request = base_request("POST", path);
  request.headers["content-type"] = "multipart/form-data";
  // Fields and file are handed over already parsed, so no multipart body or boundary is built.
  request.form = fields;
  request.files.push_back({"file", filename, "application/pdf", content});
  return run(request);
}

}  // namespace quilby
