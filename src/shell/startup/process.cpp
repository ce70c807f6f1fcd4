/*
 * Finds programs and starts them directly, without a shell. A name goes through resolve_program
 * first, and a failure there ends the call before any process exists. On POSIX systems the
 * argument vectors are prepared before fork, the child rearranges its descriptors in prepare_child
 * and execs, and pipes carry the outcome or the output back. There spawn_detached forks twice and
 * learns of an exec failure through a status pipe, while run_and_wait keeps its child and polls it
 * against a deadline.
 */
#include "shell/startup/process.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "shell/startup/platform.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace quilby {
namespace {

#if defined(_WIN32)
constexpr char PATH_SEPARATOR = ';';
#else
constexpr char PATH_SEPARATOR = ':';
#endif

bool is_executable_file(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
#if defined(_WIN32)
  return true;
#else
  return access(path.c_str(), X_OK) == 0;
#endif
}

std::optional<std::filesystem::path> resolve_program(const std::string& name) {
  // A name with a slash of either kind is a path and is used as given; only bare names are
  // searched for on PATH.
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) {
    if (is_executable_file(name)) return std::filesystem::path(name);
    return std::nullopt;
  }
  return find_on_path(name, process_env()("PATH").value_or(""));
}

#if !defined(_WIN32)
// Argument vectors are built before fork: the child may only make
// async-signal-safe calls.
struct ExecArgs {
  std::string program;
  std::vector<std::string> args;
  // These point into args, so a copy of this object would still refer to the original's strings.
  std::vector<char*> pointers;

  ExecArgs(std::string resolved, const std::vector<std::string>& argv) : program(std::move(resolved)), args(argv) {
    for (auto& arg : args) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
  }
};

bool make_cloexec_pipe(int fds[2]) {
  if (pipe(fds) != 0) return false;
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  fcntl(fds[1], F_SETFD, FD_CLOEXEC);
  return true;
}

// In a child: the null device on 0 to 2 (output on out_fd when given), no
// other inherited descriptor but keep_fd, default signal mask.
void prepare_child(int out_fd, int keep_fd, int max_fd) {
  int null_fd = open("/dev/null", O_RDWR);
  if (null_fd >= 0) {
    dup2(null_fd, 0);
    // dup2 clears close-on-exec on the copy, so descriptor 1 survives exec although the pipe's own
    // ends do not.
    dup2(out_fd >= 0 ? out_fd : null_fd, 1);
    dup2(null_fd, 2);
  }
  for (int fd = 3; fd < max_fd; ++fd) {
    if (fd != keep_fd) close(fd);
  }
  sigset_t none;
  // A blocked signal stays blocked across exec, so the mask inherited from the calling thread is
  // cleared.
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

int descriptor_limit() {
  long limit = sysconf(_SC_OPEN_MAX);
  // An unlimited or huge limit is cut to 65536 to bound the close loop in prepare_child.
  if (limit <= 0 || limit > 65536) limit = 65536;
  return static_cast<int>(limit);
}

void report_errno_and_exit(int fd) {
  // errno is saved first, since write may change it; _exit skips the exit handlers and buffered
  // output that fork copied from the parent.
  int error = errno;
  [[maybe_unused]] auto written = write(fd, &error, sizeof error);
  _exit(127);
}
#endif

}  // namespace

std::optional<std::filesystem::path> find_on_path(const std::string& name, const std::string& path_value) {
  std::size_t start = 0;
  while (start <= path_value.size()) {
    std::size_t end = path_value.find(PATH_SEPARATOR, start);
    if (end == std::string::npos) end = path_value.size();
    std::string folder = path_value.substr(start, end - start);
    // In "/bin::/usr/bin" the middle entry is empty and skipped, so it does not stand for the
    // current folder.
    if (!folder.empty()) {
      auto candidate = std::filesystem::path(folder) / name;
      if (is_executable_file(candidate)) return candidate;
    }
    start = end + 1;
  }
  return std::nullopt;
}

std::string windows_command_line(const std::vector<std::string>& argv) {
  std::string line;
  for (const auto& arg : argv) {
    if (!line.empty()) line += ' ';
    // An empty argument needs quotes too, or it would vanish from the line.
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
      line += arg;
      continue;
    }
    // Backslashes are literal unless they precede a quote.
    line += '"';
    std::size_t backslashes = 0;
    for (char c : arg) {
      if (c == '\\') {
        ++backslashes;
        continue;
      }
      // Two backslashes before a quote become five, four for the pair and one to escape the quote;
      // before other characters they stay two.
      line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
      backslashes = 0;
      line += c;
    }
    // The closing quote follows, so trailing backslashes are doubled to keep them from escaping
    // it.
    line.append(backslashes * 2, '\\');
    line += '"';
  }
  return line;
}

#if defined(_WIN32)

bool spawn_detached(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  auto program = resolve_program(argv[0]);
  if (!program) return false;
  std::string line = windows_command_line(argv);
  int length = MultiByteToWideChar(CP_UTF8, 0, line.c_str(), -1, nullptr, 0);
  if (length <= 0) return false;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, line.c_str(), -1, wide.data(), length);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write to the command line, so it gets the mutable buffer.
  if (!CreateProcessW(program->wstring().c_str(), wide.data(), nullptr, nullptr, FALSE,
                      DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP | CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                      &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

#else

bool spawn_detached(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  auto program = resolve_program(argv[0]);
  if (!program) return false;
  ExecArgs exec(program->string(), argv);
  const int max_fd = descriptor_limit();
  int status_pipe[2];
  if (!make_cloexec_pipe(status_pipe)) return false;

  pid_t middle = fork();
  if (middle < 0) {
    close(status_pipe[0]);
    close(status_pipe[1]);
    return false;
  }
  if (middle == 0) {
    // The middle child leaves at once, so the browser is adopted by init
    // and never becomes our zombie; setsid drops the terminal.
    setsid();
    pid_t browser = fork();
    if (browser < 0) report_errno_and_exit(status_pipe[1]);
    if (browser > 0) _exit(0);
    // The status pipe must outlive the descriptor sweep so that a failed exec can still report.
    prepare_child(-1, status_pipe[1], max_fd);
    execv(exec.program.c_str(), exec.pointers.data());
    report_errno_and_exit(status_pipe[1]);
  }
  // While this end stayed open, the read below would never reach end of file.
  close(status_pipe[1]);
  int status = 0;
  while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  // The pipe closes without a word when exec succeeded.
  int child_errno = 0;
  ssize_t got;
  do {
    got = read(status_pipe[0], &child_errno, sizeof child_errno);
  } while (got < 0 && errno == EINTR);
  close(status_pipe[0]);
  // An exec failure sends errno, so got is above zero; a failed second fork also makes the middle
  // child exit with 127.
  return got == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::optional<int> run_and_wait(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                                std::string* output) {
  if (argv.empty()) return std::nullopt;
  auto program = resolve_program(argv[0]);
  if (!program) return std::nullopt;
  ExecArgs exec(program->string(), argv);
  const int max_fd = descriptor_limit();
  int out_pipe[2] = {-1, -1};
  if (output && !make_cloexec_pipe(out_pipe)) return std::nullopt;

  pid_t child = fork();
  if (child < 0) {
    if (output) {
      close(out_pipe[0]);
      close(out_pipe[1]);
    }
    return std::nullopt;
  }
  if (child == 0) {
    prepare_child(out_pipe[1], -1, max_fd);
    execv(exec.program.c_str(), exec.pointers.data());
    // A failed exec thus looks like a program that returned 127, not like an empty result.
    _exit(127);
  }
  if (output) close(out_pipe[1]);

  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int read_fd = output ? out_pipe[0] : -1;
  int status = 0;
  bool exited = false;
  // Both the exit and the end of output are awaited, so a grandchild that holds the pipe open can
  // keep the loop going until the deadline, and the result is then empty although the child has
  // exited.
  while (!exited || read_fd >= 0) {
    if (!exited && waitpid(child, &status, WNOHANG) == child) exited = true;
    if (exited && read_fd < 0) break;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      if (!exited) {
        kill(child, SIGKILL);
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
      }
      if (read_fd >= 0) close(read_fd);
      return std::nullopt;
    }
    const int wait_ms = static_cast<int>(std::min<long long>(left.count(), 50));
    if (read_fd < 0) {
      usleep(static_cast<useconds_t>(wait_ms) * 1000);
      continue;
    }
    pollfd watch{read_fd, POLLIN, 0};
    if (poll(&watch, 1, wait_ms) <= 0) continue;
    char buffer[4096];
    ssize_t got = read(read_fd, buffer, sizeof buffer);
    if (got > 0) {
      output->append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      close(read_fd);
      read_fd = -1;
    }
  }
  // A child ended by a signal has no exit status, so the result is empty.
  if (!WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

#endif

}  // namespace quilby
