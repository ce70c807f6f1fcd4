#include "smtp_test_server.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace quilby::test {

namespace {

// Debian's own interpreter, where python3-aiosmtpd is installed.
constexpr const char* PYTHON = "/usr/bin/python3";

std::filesystem::path script() {
  return std::filesystem::path(__FILE__).parent_path() / "smtp_test_server.py";
}

pid_t spawn(std::vector<std::string> args, int in, int out) {
  args.insert(args.begin(), {PYTHON, script().string()});
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (in >= 0) dup2(in, 0);
    if (out >= 0) dup2(out, 1);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(PYTHON, argv.data());
    _exit(127);
  }
  return pid;
}

}  // namespace

void make_test_certificates(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  const pid_t pid = spawn({"make-certs", folder.string()}, -1, -1);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("making the test certificates failed");
}

SmtpTestServer::SmtpTestServer(const std::filesystem::path& folder, const std::vector<std::string>& options)
    : spool_(folder / "spool") {
  std::filesystem::create_directories(spool_);
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> args = {"serve", "--spool", spool_.string()};
  args.insert(args.end(), options.begin(), options.end());
  pid_ = spawn(args, in[0], out[1]);
  close(in[0]);
  close(out[1]);
  to_child_ = in[1];
  from_child_ = out[0];
  const std::string first = next_line();
  if (!first.starts_with("port ")) throw std::runtime_error("the test SMTP server did not start: " + first);
  port_ = std::stoi(first.substr(5));
}

SmtpTestServer::~SmtpTestServer() {
  if (to_child_ >= 0) close(to_child_);
  if (from_child_ >= 0) close(from_child_);
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::string SmtpTestServer::next_line() {
  std::string line;
  char c = 0;
  while (read(from_child_, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

void SmtpTestServer::open_gate() {
  if (write(to_child_, "go\n", 3) != 3) throw std::runtime_error("the test SMTP server's gate did not take the line");
}

std::vector<Json> SmtpTestServer::messages() const {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(spool_)) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<Json> out;
  for (const auto& file : files) out.push_back(Json::parse(std::ifstream(file)));
  return out;
}

}  // namespace quilby::test
