// Real storage failures for tests: a file-size limit on this process, so that
// writes past it fail with EFBIG (SIGXFSZ is ignored while it holds), and a
// file system filled to its last byte.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

namespace quilby::test {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::uintmax_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previous_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  sighandler_t previous_handler_{};
};

// Writes `file` until the file system holding it has no byte left.
inline void fill(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot create " + file.string());
  const std::string block(64 * 1024, 'f');
  for (std::size_t size = block.size(); size > 0; size /= 2) {
    while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
    }
  }
  ::close(fd);
}

// Returns once process `pid` holds no file open below `folder` that is
// already deleted: such a file still takes its room until it is closed (a
// replaced snapshot the background check reads), so a disk filled before
// then would gain room afterwards. False if that never happens within a minute.
inline bool no_deleted_file_held(pid_t pid, const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  const std::string prefix = fs::weakly_canonical(folder).string();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < deadline) {
    bool held = false;
    std::error_code error;
    for (const fs::directory_entry& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
      const std::string target = fs::read_symlink(fd.path(), error).string();
      held = held || (target.rfind(prefix, 0) == 0 && target.ends_with(" (deleted)"));
    }
    if (!held) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Unmounts a test's small file system even while something still has a file
// open on it (then once that is closed), so that its folder can be removed.
inline void unmount(const std::filesystem::path& mount_point) {
  if (::umount(mount_point.c_str()) != 0) ::umount2(mount_point.c_str(), MNT_DETACH);
}

}  // namespace quilby::test
