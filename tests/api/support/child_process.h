// The real quilby binary as a child process for tests: started with its own
// environment, output captured to files, waited for with a time limit.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quilby::test {

class ChildProcess {
 public:
  // Starts program with `args` and the current environment plus/over `env`.
  ChildProcess(const std::filesystem::path& program, const std::map<std::string, std::string>& env,
               const std::filesystem::path& output_dir, const std::vector<std::string>& args = {});
  ~ChildProcess();  // kills the child if it still runs
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // The exit code once the child ended within the time limit (-signal when killed by one).
  std::optional<int> wait_for_exit(double seconds);
  bool running();
  void kill_now(int signal);
  std::string stdout_text() const;
  std::string stderr_text() const;

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::filesystem::path out_, err_;
};

// A loopback port nobody listens on right now.
int free_port();
// Polls GET /api/version until it answers or the time runs out.
bool wait_until_serving(int port, double seconds);
std::filesystem::path quilby_binary();

}  // namespace quilby::test
