#include "vault/enc_temp.h"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>
#include <system_error>

#include "vault/container.h"
#include "vault/durable_file.h"
#include "vault/key.h"

namespace quilby::detail {
namespace {

namespace fs = std::filesystem;

fs::path folder_of(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

void sync_folder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) {
    const int error = errno;
    spdlog::warn("Could not flush the folder entry of '{}': {}", folder.string(),
                 std::generic_category().message(error));
  }
  if (fd >= 0) ::close(fd);
}

}  // namespace

EncTemp::EncTemp(const fs::path& db_path) : db_path_(db_path) {
  const fs::path target = enc_path(db_path);
  for (;;) {
    path_ = folder_of(target) / (target.filename().string() + "." + random_hex(6) + ".tmp");
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ >= 0) return;
    if (errno != EEXIST) fail_step("Could not create", path_);
  }
}

EncTemp::~EncTemp() {
  if (fd_ >= 0) ::close(fd_);
  if (!placed_) ::unlink(path_.c_str());
}

void EncTemp::write_at(ByteView data, std::uint64_t offset) { write_exact(fd_, data, offset, path_); }

void EncTemp::flush() {
  if (::fsync(fd_) != 0) fail_step("Could not flush", path_);
}

void EncTemp::put_in_place() {
  // Closed first so that a late write error (reported by close) is not lost.
  const int rc = ::close(fd_);
  fd_ = -1;
  if (rc != 0) fail_step("Could not close", path_);
  const fs::path target = enc_path(db_path_);
  // Held open across the rename, the replaced file is freed when this is
  // closed rather than inside the rename: freeing a large file's pages takes
  // a while, and nobody waits for it.
  const int replaced = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (::rename(path_.c_str(), target.c_str()) != 0) {
    const int error = errno;
    if (replaced >= 0) ::close(replaced);
    errno = error;
    fail_step("Could not replace", target);
  }
  placed_ = true;
  sync_folder(folder_of(target));
  if (replaced >= 0) std::thread([replaced] { ::close(replaced); }).detach();
}

void fail_round_trip(const fs::path& db_path) {
  spdlog::error("INTEGRITY: tmp encrypted write did not round-trip for '{}' — previous snapshot left untouched",
                db_path.filename().string());
  throw IntegrityCheckFailed();
}

}  // namespace quilby::detail
