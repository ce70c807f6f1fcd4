#include "shell/startup/console.h"

#include <atomic>
#include <cerrno>
#include <cstdio>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace quilby {
namespace {

std::atomic<bool> out_missing{false};
std::atomic<bool> err_missing{false};

#if !defined(_WIN32)
bool descriptor_open(int fd) { return fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

// A terminal, or a descriptor whose kind cannot be asked (counts as a console).
bool is_terminal(int fd) {
  if (isatty(fd)) return true;
  return errno != ENOTTY && errno != EINVAL && errno != EBADF;
}
#endif

}  // namespace

MissingStreams reserve_standard_streams() {
  MissingStreams missing;
#if defined(_WIN32)
  missing.out = _fileno(stdout) < 0 || _get_osfhandle(1) == -1;
  missing.err = _fileno(stderr) < 0 || _get_osfhandle(2) == -1;
#else
  for (int fd = 0; fd <= 2; ++fd) {
    if (descriptor_open(fd)) continue;
    if (fd == 1) missing.out = true;
    if (fd == 2) missing.err = true;
    // open() takes the lowest free number, so this fills the gap at fd.
    int null_fd = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null_fd >= 0 && null_fd != fd) {
      dup2(null_fd, fd);
      close(null_fd);
    }
  }
#endif
  out_missing = missing.out;
  err_missing = missing.err;
  return missing;
}

bool has_console() {
  if (out_missing || err_missing) return false;
#if defined(_WIN32)
  return GetConsoleWindow() != nullptr;
#else
  if (!descriptor_open(1) || !descriptor_open(2)) return false;
  return is_terminal(1) || is_terminal(2);
#endif
}

}  // namespace quilby
