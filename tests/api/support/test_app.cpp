#include "test_app.h"

#include <httplib.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "application.h"
#include "base/text.h"
#include "shell/base_dir.h"
#include "shell/pages.h"
#include "shell/session_cookie.h"

namespace quilby::test {

namespace fs = std::filesystem;

namespace {

// Works byte by byte, so a space becomes %20 and a two-byte UTF-8 letter becomes two escapes. The
// unsigned type keeps bytes above 127 valid for isalnum and for the hex table index.
std::string percent_encode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out += '%';
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

// Keys and values are both encoded, so a name such as A&B is sent as A%26B and cannot split the
// field.
std::string form_encode(const std::map<std::string, std::string>& fields) {
  std::string out;
  for (const auto& [key, value] : fields) {
    if (!out.empty()) out += '&';
    out += percent_encode(key) + "=" + percent_encode(value);
  }
  return out;
}

}  // namespace

// The last argument turns exceptions off, so a body that is not JSON does not throw here.
Json Reply::json() const { return Json::parse(body, nullptr, false); }

// A missing header gives an empty string, the same as one sent empty.
std::string Reply::header(const std::string& name) const {
  auto it = headers.find(ascii_lower(name));
  return it == headers.end() ? std::string() : it->second;
}

Client::Client(int port) : port_(port) {}

// Opens a new connection per call, so the cookie is all that links requests. Redirects are not
// followed, which lets tests see the 302 itself. Any status is returned as a Reply; only a request
// without an answer, or an unknown method, throws.
Reply Client::send(const std::string& method, const std::string& path, const std::string& body,
                   const std::string& content_type, const std::map<std::string, std::string>& extra_headers) {
  httplib::Client http("127.0.0.1", port_);
  http.set_read_timeout(120, 0);
  httplib::Headers headers;
  if (!cookie_.empty()) headers.emplace("Cookie", cookie_);
  for (const auto& [name, value] : extra_headers) headers.emplace(name, value);
  httplib::Result result = [&] {
    if (method == "GET") return http.Get(path, headers);
    if (method == "POST") return http.Post(path, headers, body, content_type);
    if (method == "PUT") return http.Put(path, headers, body, content_type);
    if (method == "PATCH") return http.Patch(path, headers, body, content_type);
    if (method == "DELETE") return http.Delete(path, headers, body, content_type);
    throw std::invalid_argument("unknown method " + method);
  }();
  if (!result) throw std::runtime_error("request failed: " + method + " " + path);
  Reply reply;
  reply.status = result->status;
  reply.body = result->body;
  // When a header is repeated, the last value wins.
  for (const auto& [name, value] : result->headers) reply.headers[ascii_lower(name)] = value;
  // Keep the session cookie the way a browser would.
  std::string set_cookie = reply.header("set-cookie");
  // Only the session cookie is kept, cut before its attributes: "name=abc; Path=/" is stored as
  // "name=abc". Max-Age=0 is the server's way to delete it, so the stored cookie is cleared.
  if (set_cookie.rfind(std::string(SESSION_COOKIE) + "=", 0) == 0) {
    std::string pair = set_cookie.substr(0, set_cookie.find(';'));
    cookie_ = set_cookie.find("Max-Age=0") != std::string::npos ? "" : pair;
  }
  return reply;
}

Reply Client::get(const std::string& path) { return send("GET", path, "", ""); }

Reply Client::post_file(const std::string& path, const std::string& filename, const std::string& content,
                        const std::map<std::string, std::string>& fields) {
  const std::string boundary = "quilbyTestBoundary7d3f";
  std::string body;
  for (const auto& [name, value] : fields) {
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
  }
  if (!filename.empty()) {
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + filename +
            "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + content + "\r\n";
  }
  body += "--" + boundary + "--\r\n";
  return send("POST", path, body, "multipart/form-data; boundary=" + boundary);
}
Reply Client::post(const std::string& path, const Json& body) { return send("POST", path, body.dump(), "application/json"); }
Reply Client::put(const std::string& path, const Json& body) { return send("PUT", path, body.dump(), "application/json"); }
Reply Client::patch(const std::string& path, const Json& body) { return send("PATCH", path, body.dump(), "application/json"); }
Reply Client::del(const std::string& path, const Json& body) { return send("DELETE", path, body.dump(), "application/json"); }
Reply Client::post_form(const std::string& path, const std::map<std::string, std::string>& fields) {
  return send("POST", path, form_encode(fields), "application/x-www-form-urlencoded");
}

fs::path make_temp_dir(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp replaces the six X characters in place, so the pattern must be a writable string. The
  // caller has to remove the directory.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

TestApp::TestApp() : data_dir_(make_temp_dir("quilby-api")) {
  const char* share = std::getenv("QUILBY_TEST_SHARE");
  set_share_dir(share ? fs::path(share) : fs::path("share"));
  set_base_dir(data_dir_);
  init_session_key();
  register_all_routes(router_);
  install_all_hooks();
  server_ = std::make_unique<Server>(router_);
  std::string error;
  // Port 0 asks for any free port; the real number is read back after binding.
  if (!server_->bind(0, error)) throw std::runtime_error("cannot bind: " + error);
  port_ = server_->port();
  // The constructor returns only once the server reports that it is running, so a test can send
  // requests at once.
  serving_ = std::thread([this] { server_->serve(); });
  while (!server_->running()) std::this_thread::yield();
}

TestApp::~TestApp() {
  // Serving must have ended before the data directory is removed, and a thread still joinable when
  // destroyed would end the process. The error code keeps a failed removal from throwing out of
  // the destructor.
  server_->stop();
  if (serving_.joinable()) serving_.join();
  std::error_code ec;
  fs::remove_all(data_dir_, ec);
}

Reply TestApp::create_company(Client& client, const std::string& name, const std::string& password) {
  return client.post_form("/create", {{"name", name}, {"password", password}, {"confirm", password}});
}

}  // namespace quilby::test
