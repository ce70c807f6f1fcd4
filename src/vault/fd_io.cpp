/*
 * Wraps raw descriptor calls so that failures become std::system_error with step and path, and
 * short transfers are continued until the whole span is done. UniqueFd and Mapping tie a
 * descriptor and a mapping to a scope. read_exact and write_exact pass explicit offsets and leave
 * the descriptor's own position alone.
 */
#include "vault/fd_io.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>

namespace quilby::detail {

namespace fs = std::filesystem;

void fail_step(const char* step, const fs::path& path) {
  // Taken before the message is built, since allocating its strings may change errno.
  const int error = errno;
  throw std::system_error(error, std::generic_category(), std::string(step) + " '" + path.string() + "'");
}

UniqueFd::UniqueFd(const fs::path& path, int flags) : path_(path), fd_(::open(path.c_str(), flags | O_CLOEXEC)) {
  if (fd_ < 0) fail_step("Could not open", path);
}

// No check is needed: when the constructor throws, this destructor does not run, so fd_ is valid
// here.
UniqueFd::~UniqueFd() { ::close(fd_); }

std::uint64_t UniqueFd::size() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) fail_step("Could not examine", path_);
  return static_cast<std::uint64_t>(st.st_size);
}

Mapping::Mapping(int fd, std::uint64_t size, bool populate, const fs::path& path)
    : size_(static_cast<std::size_t>(size)) {
  // mmap refuses a length of zero. data_ then stays null, which gives an empty view and nothing to
  // unmap.
  if (size_ == 0) return;
  void* mapped = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED | (populate ? MAP_POPULATE : 0), fd, 0);
  if (mapped == MAP_FAILED) fail_step("Could not map", path);
  data_ = static_cast<const std::uint8_t*>(mapped);
  ::madvise(mapped, size_, MADV_SEQUENTIAL);
}

Mapping::~Mapping() {
  if (data_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

bool read_exact(int fd, std::span<std::uint8_t> out, std::uint64_t offset, const fs::path& path) {
  while (!out.empty()) {
    // A call asks for at most 1 GiB, so a span of 2.5 GiB takes at least three rounds.
    const ssize_t n = ::pread(fd, out.data(), std::min<std::size_t>(out.size(), 1 << 30), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail_step("Could not read", path);
    // The file ended early: `out` may be partly filled by now, and its content must not be used as
    // a whole.
    if (n == 0) return false;
    out = out.subspan(static_cast<std::size_t>(n));
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

void write_exact(int fd, ByteView data, std::uint64_t offset, const fs::path& path) {
  while (!data.empty()) {
    const ssize_t n =
        ::pwrite(fd, data.data(), std::min<std::size_t>(data.size(), 1 << 30), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail_step("Could not write", path);
    data = data.subspan(static_cast<std::size_t>(n));
    offset += static_cast<std::uint64_t>(n);
  }
}

}  // namespace quilby::detail
