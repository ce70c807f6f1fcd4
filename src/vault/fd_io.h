#pragma once
// Positioned reads and writes on file descriptors that throw
// std::system_error naming the step and the file, and a descriptor closed
// when it goes out of scope.

#include <filesystem>
#include <span>
#include <utility>

#include "vault/bytes.h"

namespace quilby::detail {

// Throws std::system_error for errno with "<step> '<path>'"; call right after
// the failing call.
[[noreturn]] void fail_step(const char* step, const std::filesystem::path& path);

class UniqueFd {
 public:
  // Opens `path` with `flags` (O_CLOEXEC added); throws "Could not open" on failure.
  UniqueFd(const std::filesystem::path& path, int flags);
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd();
  int get() const { return fd_; }
  std::uint64_t size() const;  // throws "Could not examine"

 private:
  std::filesystem::path path_;
  int fd_;
};

// A read-only mapping of the first `size` bytes of a file (which may still be
// growing: only what is written may be touched). Throws "Could not map".
class Mapping {
 public:
  Mapping(int fd, std::uint64_t size, bool populate, const std::filesystem::path& path);
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;
  ~Mapping();
  ByteView bytes() const { return {data_, size_}; }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

// Reads exactly `out.size()` bytes at `offset`; false when the file ends first.
bool read_exact(int fd, std::span<std::uint8_t> out, std::uint64_t offset, const std::filesystem::path& path);
// Writes all of `data` at `offset`.
void write_exact(int fd, ByteView data, std::uint64_t offset, const std::filesystem::path& path);

}  // namespace quilby::detail
