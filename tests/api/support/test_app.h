// The real application in-process for API tests: the full route table and
// hooks, served on a free loopback port over a fresh temporary data
// directory, and a client that keeps the browser session cookie.
// One TestApp at a time per process (the data directory is process-wide).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "base/json.h"
#include "shell/router.h"
#include "shell/server.h"

namespace quilby::test {

struct Reply {
  int status = 0;
  std::string body;
  std::map<std::string, std::string> headers;  // names lower-cased
  Json json() const;                             // the body parsed; null when not JSON
  std::string header(const std::string& name) const;
};

class Client {
 public:
  explicit Client(int port);
  Reply get(const std::string& path);
  Reply post(const std::string& path, const Json& body = Json::object());
  Reply put(const std::string& path, const Json& body);
  Reply patch(const std::string& path, const Json& body);
  Reply del(const std::string& path, const Json& body = Json::object());
  Reply post_form(const std::string& path, const std::map<std::string, std::string>& fields);
  // A multipart form as a browser sends it: the text fields, then the part
  // `file` named `filename` (left out when `filename` is empty).
  Reply post_file(const std::string& path, const std::string& filename, const std::string& content,
                  const std::map<std::string, std::string>& fields = {});
  Reply send(const std::string& method, const std::string& path, const std::string& body,
             const std::string& content_type, const std::map<std::string, std::string>& extra_headers = {});
  const std::string& cookie() const { return cookie_; }
  void set_cookie(const std::string& cookie) { cookie_ = cookie; }

 private:
  int port_;
  std::string cookie_;  // "session=..." as the browser would send it
};

class TestApp {
 public:
  TestApp();
  ~TestApp();
  TestApp(const TestApp&) = delete;
  TestApp& operator=(const TestApp&) = delete;

  int port() const { return port_; }
  const std::filesystem::path& data_dir() const { return data_dir_; }
  Client client() const { return Client(port_); }
  // Creates a company through the create page and leaves it unlocked for the client.
  Reply create_company(Client& client, const std::string& name, const std::string& password);

 private:
  std::filesystem::path data_dir_;
  Router router_;
  std::unique_ptr<Server> server_;
  std::thread serving_;
  int port_ = 0;
};

std::filesystem::path make_temp_dir(const std::string& prefix);

}  // namespace quilby::test
