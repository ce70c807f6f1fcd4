/*
 * Remembers what the books looked like at the last snapshot and later tells whether they still
 * look so. Two records live in function-local statics shared by the whole process: one of the
 * database's change counter and size, one of the identity of `<db>.enc`. The marking functions
 * overwrite them, and the matching functions take the same readings afresh and compare. Whatever
 * cannot be read or marked counts as no match. Nothing here locks.
 */
#include "vault/snapshot_mark.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <optional>

#include "vault/container.h"
#include "vault/file_bytes.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t HEADER = 100;

struct Mark {
  fs::path db_path;
  std::array<std::uint8_t, 4> counter{};
  std::uint64_t size = 0;
  // Set only when the mark is made from an image. After the overload that reads the file it stays
  // empty, and image_matches_snapshot answers false.
  std::optional<FileIdentity> enc;  // the `<db>.enc` of that moment
};

std::optional<Mark>& mark() {
  static std::optional<Mark> held;
  return held;
}

// WAL commits leave the counter alone: such a file never matches.
bool rollback_journal(ByteView header) { return header[18] == 1 && header[19] == 1; }

std::optional<Mark> mark_of(const fs::path& db_path, ByteView header, std::uint64_t size) {
  // The size test has to come first, as rollback_journal indexes bytes 18 and 19 unchecked.
  if (header.size() < HEADER || !rollback_journal(header)) return std::nullopt;
  Mark made{db_path, {}, size, std::nullopt};
  // Kept as raw bytes: the counter is only compared for equality, so its byte order does not
  // matter.
  std::copy(header.begin() + 24, header.begin() + 28, made.counter.begin());
  return made;
}

std::optional<Mark> read_mark(const fs::path& db_path) {
  const int fd = ::open(db_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::array<std::uint8_t, HEADER> header{};
  struct stat st {};
  // A file shorter than 100 bytes, an empty one included, gives a short read and so no mark.
  const bool read = ::fstat(fd, &st) == 0 && ::pread(fd, header.data(), header.size(), 0) == HEADER;
  ::close(fd);
  if (!read) return std::nullopt;
  return mark_of(db_path, header, static_cast<std::uint64_t>(st.st_size));
}

struct EncMark {
  fs::path db_path;
  FileIdentity enc;
};

std::optional<EncMark>& enc_mark() {
  static std::optional<EncMark> held;
  return held;
}

}  // namespace

void mark_enc_snapshot(const fs::path& db_path) {
  const std::optional<FileIdentity> enc = identity_of(enc_path(db_path));
  // Without a readable `<db>.enc` the old record is dropped, so that an earlier mark cannot answer
  // for this snapshot.
  enc_mark() = enc ? std::optional<EncMark>(EncMark{db_path, *enc}) : std::nullopt;
}

bool enc_matches_snapshot(const fs::path& db_path) {
  const std::optional<EncMark>& kept = enc_mark();
  // An empty identity never equals a kept one, so a missing `<db>.enc` gives false.
  return kept && kept->db_path == db_path && identity_of(enc_path(db_path)) == kept->enc;
}

void mark_file_snapshot(const fs::path& db_path) {
  mark() = read_mark(db_path);
  mark_enc_snapshot(db_path);
}

void mark_file_snapshot(const fs::path& db_path, ByteView image) {
  mark() = mark_of(db_path, image, image.size());
  if (mark()) mark()->enc = identity_of(enc_path(db_path));
  mark_enc_snapshot(db_path);
}

bool file_matches_snapshot(const fs::path& db_path) {
  const std::optional<Mark>& kept = mark();
  if (!kept || kept->db_path != db_path || !enc_matches_snapshot(db_path)) return false;
  const std::optional<Mark> now = read_mark(db_path);
  return now && now->counter == kept->counter && now->size == kept->size;
}

bool image_matches_snapshot(const fs::path& db_path, ByteView live) {
  const std::optional<Mark>& kept = mark();
  // Its own record of `<db>.enc`: a later snapshot of the connection moves
  // the file on without moving this mark.
  if (!kept || kept->db_path != db_path || !kept->enc || identity_of(enc_path(db_path)) != kept->enc) return false;
  const std::optional<Mark> now = mark_of(db_path, live, live.size());
  return now && now->counter == kept->counter && now->size == kept->size;
}

void forget_file_snapshot() noexcept {
  mark().reset();
  enc_mark().reset();
}

}  // namespace quilby
