#include "vault/durable_file.h"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

#include "vault/container.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;

// The read-back goes into `read_back`, which may be the memory of the blob
// itself: the blob is not needed once it is on disk.
struct Verification {
  const Key& key;
  ByteView expected;
  Bytes& read_back;
};

// Called right after the failing call, before anything can change errno.
[[noreturn]] void fail(const char* step, const fs::path& path) {
  const int error = errno;
  throw std::system_error(error, std::generic_category(), std::string(step) + " '" + path.string() + "'");
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now so that a late write error (reported by close) is not lost.
  int close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

// Removes the temporary file unless the rename consumed it.
class TempFile {
 public:
  explicit TempFile(fs::path path) : path_(std::move(path)) {}
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (!committed_) ::unlink(path_.c_str());
  }
  const fs::path& path() const { return path_; }
  void committed() { committed_ = true; }

 private:
  fs::path path_;
  bool committed_ = false;
};

fs::path folder_of(const fs::path& file) {
  return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

struct CreatedTemp {
  fs::path path;
  int fd;
};

// Opens a new, uniquely named temporary file beside `target`.
CreatedTemp create_temp(const fs::path& target) {
  for (;;) {
    fs::path tmp = folder_of(target) / (target.filename().string() + "." + random_hex(6) + ".tmp");
    const int fd = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) return {std::move(tmp), fd};
    if (errno != EEXIST) fail("Could not create", tmp);
  }
}

void write_all(int fd, ByteView data, const fs::path& path) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), std::min<std::size_t>(data.size(), 1 << 30));
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("Could not write", path);
    }
    data = data.subspan(static_cast<std::size_t>(n));
  }
}

void read_all(int fd, const fs::path& path, Bytes& out) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) fail("Could not examine", path);
  out.resize(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::pread(fd, out.data() + done, std::min<std::size_t>(out.size() - done, 1 << 30),
                              static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("Could not read back", path);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  out.resize(done);
}

bool round_trips(int fd, const fs::path& path, const Verification& check) {
  read_all(fd, path, check.read_back);
  if (!decrypt_in_place(check.read_back, check.key)) return false;
  const ByteView plain = body_of(check.read_back);
  return std::equal(plain.begin(), plain.end(), check.expected.begin(), check.expected.end());
}

void sync_folder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) {
    const int error = errno;
    spdlog::warn("Could not flush the folder entry of '{}': {}", folder.string(),
                 std::generic_category().message(error));
  }
  if (fd >= 0) ::close(fd);
}

void replace_enc(const fs::path& db_path, ByteView blob, const std::optional<Verification>& check) {
  const fs::path target = enc_path(db_path);
  CreatedTemp created = create_temp(target);
  TempFile tmp(std::move(created.path));
  FileDescriptor fd(created.fd);

  write_all(fd.get(), blob, tmp.path());
  if (::fsync(fd.get()) != 0) fail("Could not flush", tmp.path());
  if (check && !round_trips(fd.get(), tmp.path(), *check)) {
    spdlog::error("INTEGRITY: tmp encrypted write did not round-trip for '{}' — previous snapshot left untouched",
                  db_path.filename().string());
    throw IntegrityCheckFailed();
  }
  if (fd.close() != 0) fail("Could not close", tmp.path());
  if (::rename(tmp.path().c_str(), target.c_str()) != 0) fail("Could not replace", target);
  tmp.committed();
  sync_folder(folder_of(target));
}

}  // namespace

IntegrityCheckFailed::IntegrityCheckFailed()
    : std::runtime_error("Integrity check failed on the new encrypted file; the previous snapshot was kept.") {}

void write_enc(const std::filesystem::path& db_path, ByteView blob) { replace_enc(db_path, blob, std::nullopt); }

void write_enc(const std::filesystem::path& db_path, ByteView blob, const Key& key, ByteView expected) {
  Bytes read_back;
  replace_enc(db_path, blob, Verification{key, expected, read_back});
}

void write_image(const std::filesystem::path& db_path, ByteView image, const Key& key, const Salt& salt,
                 Bytes& buffer) {
  encrypt_into(image, key, salt, buffer);
  replace_enc(db_path, buffer, Verification{key, image, buffer});
}

}  // namespace quilby
