/*
 * Reads, writes, copies and identifies whole files, turning failures into std::system_error.
 * ReadOnlyFile keeps one descriptor open, so its size, identity and reads all concern the same
 * file even if another is renamed over the path meanwhile. Copying goes from the cheapest way to
 * the most general: shared blocks, then a copy inside the kernel, then a user buffer that picks up
 * where the kernel copy stopped.
 */
#include "vault/file_bytes.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

namespace quilby {
namespace {

namespace fs = std::filesystem;

// The most asked of one call, 1 GiB; the callers loop, so larger files only take more rounds.
constexpr std::size_t PIECE = std::size_t{1} << 30;

[[noreturn]] void fail(const char* step, const fs::path& path) {
  const int error = errno;
  throw std::system_error(error, std::generic_category(), std::string(step) + " '" + path.string() + "'");
}

class Descriptor {
 public:
  Descriptor(const fs::path& path, int flags, mode_t mode = 0) : fd_(::open(path.c_str(), flags | O_CLOEXEC, mode)) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // fd_ becomes -1 before the close, so the destructor does not close the same number again, even
  // after a failure; by then it could belong to a file opened by another thread.
  int close() { return ::close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

off_t size_of(int fd, const fs::path& path) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) fail("Could not examine", path);
  return st.st_size;
}

// Copies through user memory: the file systems share no kernel copy.
void copy_by_reading(int in, int out, off_t from, const fs::path& source, const fs::path& target) {
  Bytes piece(std::size_t{1} << 20);
  // read and write below use the descriptors' own positions, which copy_file_range with explicit
  // offsets has not moved. Both start at `from`, keeping what is already copied. Moving the
  // source's position does not disturb ReadOnlyFile::read_at, which passes its own offsets.
  if (::lseek(in, from, SEEK_SET) < 0 || ::lseek(out, from, SEEK_SET) < 0) fail("Could not copy", source);
  for (;;) {
    const ssize_t n = ::read(in, piece.data(), piece.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("Could not read", source);
    if (n == 0) return;
    // write may accept less than asked: if it takes 400,000 of 1,048,576 bytes, the next round
    // sends the remaining 648,576.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, piece.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) fail("Could not write", target);
      done += w;
    }
  }
}

void copy_content(int in, int out, const fs::path& source, const fs::path& target) {
  // Where the file system supports it, the copy shares the source's blocks and no data moves. Any
  // failure here is not an error, just a reason to copy the bytes.
  if (::ioctl(out, FICLONE, in) == 0) return;
  const off_t size = size_of(in, source);
  off_t done = 0;
  while (done < size) {
    // Explicit offsets: the source may be a file shared with other reads.
    off_t in_at = done;
    off_t out_at = done;
    const ssize_t n = ::copy_file_range(in, &in_at, out, &out_at,
                                        std::min<std::size_t>(static_cast<std::size_t>(size - done), PIECE), 0);
    if (n < 0 && errno == EINTR) continue;
    // These errors mean that this way of copying does not work for the two files, such as EXDEV
    // across file systems, so the rest goes through user memory. Others, such as a full disk, are
    // thrown.
    if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) break;
    if (n < 0) fail("Could not copy to", target);
    // Nothing copied though `size` is not reached: copy_by_reading tries from here, and returns at
    // once if the source really ends at this point.
    if (n == 0) break;
    done += n;
  }
  if (done < size) copy_by_reading(in, out, done, source, target);
}

FileIdentity identity_from(const struct stat& st) {
  // Device and inode tell which file it is, size and modification time whether it changed. The
  // time is joined into nanoseconds: 5 s and 20 ns become 5,000,000,020.
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                      static_cast<std::uint64_t>(st.st_size),
                      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

}  // namespace

ReadOnlyFile::ReadOnlyFile(const fs::path& path) : path_(path), fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
  if (fd_ < 0) fail("Could not read", path);
}

ReadOnlyFile::~ReadOnlyFile() { ::close(fd_); }

std::uint64_t ReadOnlyFile::size() const { return static_cast<std::uint64_t>(size_of(fd_, path_)); }

FileIdentity ReadOnlyFile::identity() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) fail("Could not examine", path_);
  return identity_from(st);
}

std::size_t ReadOnlyFile::read_at(std::uint64_t offset, std::span<std::uint8_t> out) const {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::pread(fd_, out.data() + done, std::min(out.size() - done, PIECE),
                              static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("Could not read", path_);
    // At the end of the file the count returned is below out.size(), which is how callers notice a
    // short file.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

Bytes read_file_bytes(const fs::path& path) {
  const ReadOnlyFile file(path);
  Bytes out(static_cast<std::size_t>(file.size()));
  // Trims the buffer to what was read, should the file have shrunk since size(); bytes appended
  // since then are left out.
  out.resize(file.read_at(0, out));
  return out;
}

void write_file_bytes(const fs::path& path, ByteView data) {
  Descriptor fd(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd.get() < 0) fail("Could not create", path);
  while (!data.empty()) {
    const ssize_t n = ::write(fd.get(), data.data(), std::min(data.size(), PIECE));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("Could not write", path);
    data = data.subspan(static_cast<std::size_t>(n));
  }
  // Closed by hand for its result: the destructor would drop a write error that only close
  // reports.
  if (fd.close() != 0) fail("Could not close", path);
}

std::optional<FileIdentity> identity_of(const fs::path& path) {
  struct stat st {};
  // Any failure of stat gives nothing, not just a missing file, so an empty result does not prove
  // that the path is free.
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return identity_from(st);
}

void copy_file_synced(const fs::path& from, const fs::path& to) { copy_file_synced(ReadOnlyFile(from), to); }

void copy_file_synced(const ReadOnlyFile& from, const fs::path& to) {
  Descriptor out(to, O_WRONLY | O_CREAT | O_EXCL, 0600);
  // Checked outside the try: O_EXCL fails on an existing target, and the handler's unlink must
  // only ever remove a file created here.
  if (out.get() < 0) fail("Could not create", to);
  try {
    copy_content(from.fd_, out.get(), from.path_, to);
    // Forces the content to storage before success is reported; this does not cover the file's
    // entry in its folder.
    if (::fsync(out.get()) != 0) fail("Could not flush", to);
    if (out.close() != 0) fail("Could not close", to);
  } catch (...) {
    ::unlink(to.c_str());
    throw;
  }
}

}  // namespace quilby
