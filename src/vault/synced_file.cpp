/*
 * Writes a small file and forces it to storage, either through a temporary that is renamed over
 * the target (replace_file) or straight into the target (write_synced). Both share write_and_sync,
 * and a failed step throws with the errno of that step.
 */
#include "vault/synced_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace quilby {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const char* step, const fs::path& path) {
  throw std::system_error(errno, std::generic_category(), std::string(step) + " '" + path.string() + "'");
}

void write_and_sync(const fs::path& path, std::string_view content) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) fail("Could not create", path);
  while (!content.empty()) {
    const ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved because close may overwrite errno before fail reads it.
      const int error = errno;
      ::close(fd);
      errno = error;
      fail("Could not write", path);
    }
    // A write may take only part: 4096 of 10000 bytes leaves 5904 for the next round.
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    fail("Could not flush", path);
  }
  if (::close(fd) != 0) fail("Could not close", path);
}

}  // namespace

void replace_file(const fs::path& target, std::string_view content) {
  fs::path tmp = target;
  // Beside the target, hence normally on the same file system, which rename needs.
  tmp += ".tmp";
  try {
    write_and_sync(tmp, content);
    if (::rename(tmp.c_str(), target.c_str()) != 0) fail("Could not replace", target);
  } catch (...) {
    ::unlink(tmp.c_str());
    throw;
  }
  // The rename is an entry in the folder, so the folder is flushed too. The target is already
  // replaced by then, so a failure here is not reported.
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  if (const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

void write_synced(const fs::path& target, std::string_view content) { write_and_sync(target, content); }

}  // namespace quilby
