#pragma once
// The steps every replacement of `<db>.enc` shares: a uniquely named
// temporary file beside it that is removed unless renamed into place, I/O
// that throws std::system_error naming its step, and the integrity failure.

#include <filesystem>

#include "vault/bytes.h"
#include "vault/fd_io.h"

namespace quilby::detail {

// A new temporary file beside `<db>.enc` (its name, ".", random characters,
// ".tmp"; mode 0600), open for reading and writing. Removed when destroyed
// unless put in place.
class EncTemp {
 public:
  explicit EncTemp(const std::filesystem::path& db_path);
  EncTemp(const EncTemp&) = delete;
  EncTemp& operator=(const EncTemp&) = delete;
  ~EncTemp();

  int fd() const { return fd_; }
  const std::filesystem::path& path() const { return path_; }
  // Writes all of `data` at `offset`.
  void write_at(ByteView data, std::uint64_t offset);
  // fsync; throws.
  void flush();
  // Closes, renames over `<db>.enc` and forces the folder entry to storage (a
  // failure of that last step is only logged: the new file is in place).
  void put_in_place();

 private:
  std::filesystem::path db_path_;
  std::filesystem::path path_;
  int fd_ = -1;
  bool placed_ = false;
};

// Logs the ERROR line of a write that did not round-trip and throws
// IntegrityCheckFailed.
[[noreturn]] void fail_round_trip(const std::filesystem::path& db_path);

}  // namespace quilby::detail
