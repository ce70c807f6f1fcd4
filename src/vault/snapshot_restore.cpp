/*
 * Overwrites the working file with the decrypted image in two passes over one open container. The
 * first pass has no taker and only authenticates; the second writes each piece at its own offset.
 * The flushes between the steps keep their order on storage: zeroed magic, then body and length,
 * then the real magic.
 */
#include "vault/snapshot_restore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "vault/container.h"
#include "vault/fd_io.h"
#include "vault/gcm_stream.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;
using detail::fail_step;

// "SQLite format 3\0": without it the file is not a database.
constexpr std::size_t MAGIC_BYTES = 16;

struct Container {
  detail::UniqueFd fd;
  fs::path path;
  std::uint64_t body = 0;  // plaintext size
  std::array<std::uint8_t, HEADER_BYTES> header{};
  std::array<std::uint8_t, TAG_BYTES> tag{};

  explicit Container(const fs::path& enc) : fd(enc, O_RDONLY), path(enc) {
    const std::uint64_t size = fd.size();
    // The size is tested first because `size - TAG_BYTES` is unsigned and would wrap for a shorter
    // file. A container of exactly header plus tag passes, with an empty body.
    if (size < HEADER_BYTES + TAG_BYTES || !detail::read_exact(fd.get(), header, 0, path) ||
        !detail::read_exact(fd.get(), tag, size - TAG_BYTES, path)) {
      throw std::runtime_error("The encrypted copy '" + path.string() + "' is too short to restore from");
    }
    body = size - HEADER_BYTES - TAG_BYTES;
  }

  // Decrypts the body piece by piece, handing each to `take(plain, offset)`;
  // true when the whole authenticates.
  bool open(const Key& key, const PieceTaker& take = {}) {
    return open_in_pieces(
        key, ByteView(header).subspan(SALT_BYTES, NONCE_BYTES), tag, body,
        [this](std::uint64_t offset, std::span<std::uint8_t> piece) {
          return detail::read_exact(fd.get(), piece, HEADER_BYTES + offset, path);
        },
        take);
  }
};

void sync_data(int fd, const fs::path& path) {
  if (::fdatasync(fd) != 0) fail_step("Could not flush", path);
}

}  // namespace

void restore_working_file(const fs::path& db_path, const Key& key, const timespec& modified) {
  Container enc(enc_path(db_path));
  if (!enc.open(key)) {
    throw std::runtime_error("The encrypted copy does not authenticate; the working file was left as it is");
  }
  const detail::UniqueFd working(db_path, O_WRONLY);
  const std::array<std::uint8_t, MAGIC_BYTES> zeros{};
  detail::write_exact(working.get(), zeros, 0, db_path);
  // Flushed before any of the body is written, or storage could keep new pages under the old,
  // valid magic.
  sync_data(working.get(), db_path);

  std::array<std::uint8_t, MAGIC_BYTES> magic{};
  // Below 16 only for a tiny image: a body of 0 gives 0, and the last write then writes nothing.
  const std::size_t magic_size = static_cast<std::size_t>(std::min<std::uint64_t>(MAGIC_BYTES, enc.body));
  const bool authentic = enc.open(key, [&](std::span<std::uint8_t> plain, std::uint64_t offset) {
    // The real magic is held back here and zeros go out in its place; the first piece must hold at
    // least `magic_size` bytes.
    if (offset == 0) {
      std::copy_n(plain.begin(), magic_size, magic.begin());
      std::fill_n(plain.begin(), magic_size, 0);
    }
    detail::write_exact(working.get(), plain, offset, db_path);
  });
  // Thrown with the magic still zero, so the partly written file does not open as a database.
  if (!authentic) throw std::runtime_error("The encrypted copy changed while it was being restored from");
  // Cuts off what a longer old file leaves behind: 40960 bytes under an image of 36864 lose their
  // last 4096.
  if (::ftruncate(working.get(), static_cast<off_t>(enc.body)) != 0) fail_step("Could not truncate", db_path);
  sync_data(working.get(), db_path);

  detail::write_exact(working.get(), ByteView(magic).first(magic_size), 0, db_path);
  // Set after the last write, which would itself move the modification time. The access time is
  // left alone.
  const timespec times[2] = {{0, UTIME_OMIT}, modified};
  if (::futimens(working.get(), times) != 0) fail_step("Could not set the time of", db_path);
  // Here fsync, as fdatasync need not store a changed timestamp.
  if (::fsync(working.get()) != 0) fail_step("Could not flush", db_path);
}

}  // namespace quilby
