// The company routes served in-process on a free loopback port over a fresh
// data directory, beside a few probe routes that read and write one table
// through get_db; and a client that keeps its own session cookie, as a
// separate browser would. One CompanyApp at a time per process.
#pragma once

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/json.h"
#include "shell/http.h"
#include "shell/request_context.h"
#include "shell/router.h"
#include "shell/server.h"
#include "vault/key.h"

namespace quilby::test {

struct Reply {
  int status = 0;
  std::string body;
  std::string location;
  Json json() const { return Json::parse(body, nullptr, false); }
};

class Client {
 public:
  explicit Client(int port) : port_(port) {}
  Reply get(const std::string& path);
  Reply post(const std::string& path, const Json& body = Json::object());
  Reply post_raw(const std::string& path, const std::string& body, const std::string& content_type);
  Reply post_form(const std::string& path, const std::map<std::string, std::string>& fields);

 private:
  Reply keep_cookie(Reply reply, const std::string& set_cookie);
  int port_;
  std::string cookie_;
};

// The probe rows of the container `<db>.enc` as it lies on disk, decrypted
// with the key of `password`.
std::vector<std::string> probe_rows_in_container(const std::filesystem::path& db_path, const std::string& password);
std::vector<std::string> probe_rows_in_container(const std::filesystem::path& db_path, const Key& key);

class CompanyApp {
 public:
  CompanyApp();
  ~CompanyApp();
  CompanyApp(const CompanyApp&) = delete;
  CompanyApp& operator=(const CompanyApp&) = delete;

  const std::filesystem::path& data_dir() const { return data_dir_; }
  Client client() const { return Client(server_->port()); }
  // Creates a company through the create page; the client is then bound to it.
  Reply create(Client& client, const std::string& name, const std::string& password = "correct horse");

  // Set by GET /api/probe/after-signal just before it reads through get_db.
  static std::atomic<bool> probe_entered;

 private:
  std::filesystem::path data_dir_;
  Router router_;
  std::unique_ptr<Server> server_;
  std::thread serving_;
};

std::filesystem::path make_temp_dir(const std::string& prefix);
// Rows of the probe table through get_db, outside any request.
std::vector<std::string> probe_rows();
// Adds a row to the probe table through get_db (in the request in scope, if any).
void insert_probe_row(const std::string& text);

// A writing request of the probe (POST probe_add) from a session bound to the
// books of unlock `generation`; put `context` in scope to run it.
struct ProbeWrite {
  explicit ProbeWrite(std::int64_t generation);
  ProbeWrite(const ProbeWrite&) = delete;  // `context` points at `request`
  ProbeWrite& operator=(const ProbeWrite&) = delete;
  Request request;
  RequestContext context;
};

}  // namespace quilby::test
