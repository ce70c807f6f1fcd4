// A real SMTP server on loopback for the e-mail tests: Debian's aiosmtpd
// run by smtp_test_server.py as a child process, with its messages parsed
// by Python's own e-mail parser into a spool folder. One test thread each.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/json.h"

namespace quilby::test {

// A test CA and a certificate for 127.0.0.1 signed by it: ca.pem, server.pem, server.key.
void make_test_certificates(const std::filesystem::path& folder);

class SmtpTestServer {
 public:
  // `options` are the script's serve options (--security, --user, --behaviour ...).
  SmtpTestServer(const std::filesystem::path& folder, const std::vector<std::string>& options);
  ~SmtpTestServer();
  SmtpTestServer(const SmtpTestServer&) = delete;
  SmtpTestServer& operator=(const SmtpTestServer&) = delete;

  int port() const { return port_; }
  // The next line the server prints ("data" when a gated message arrives).
  std::string next_line();
  // Lets a gated message in.
  void open_gate();
  // Every message received so far, oldest first.
  std::vector<Json> messages() const;

 private:
  pid_t pid_ = -1;
  int to_child_ = -1, from_child_ = -1;
  int port_ = 0;
  std::filesystem::path spool_;
};

}  // namespace quilby::test
