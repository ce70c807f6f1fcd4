#include "vault/sqlite_image.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace quilby {
namespace {

struct SqliteFree {
  void operator()(unsigned char* p) const { sqlite3_free(p); }
};

// The write and read version bytes of a file in WAL mode.
bool wal_header(ByteView image) { return image.size() >= 100 && image[18] == 2 && image[19] == 2; }

}  // namespace

std::optional<ByteView> live_image(SQLite::Database& db) {
  sqlite3_int64 size = 0;
  const unsigned char* data = sqlite3_serialize(db.getHandle(), "main", &size, SQLITE_SERIALIZE_NOCOPY);
  if (!data || size < 0) return std::nullopt;
  return ByteView(data, static_cast<std::size_t>(size));
}

Bytes serialize_conn(SQLite::Database& db) {
  if (const std::optional<ByteView> live = live_image(db)) return Bytes(live->begin(), live->end());
  sqlite3_int64 size = 0;
  const std::unique_ptr<unsigned char, SqliteFree> image(sqlite3_serialize(db.getHandle(), "main", &size, 0));
  if (!image) {
    // A database without a single page serialises to nothing at all.
    if (size == 0 && db.execAndGet("PRAGMA page_count").getInt64() == 0) return {};
    throw SQLite::Exception("Could not serialise the database", SQLITE_NOMEM);
  }
  return Bytes(image.get(), image.get() + size);
}

SqliteBuffer::SqliteBuffer(std::size_t size)
    // One byte at least: SQLite takes no null buffer, even for an empty image.
    : data_(static_cast<std::uint8_t*>(sqlite3_malloc64(std::max<std::size_t>(size, 1)))), size_(size) {
  if (!data_) throw SQLite::Exception("Out of memory loading a database image", SQLITE_NOMEM);
}

SqliteBuffer SqliteBuffer::copy_of(ByteView bytes) {
  SqliteBuffer copy(bytes.size());
  if (!bytes.empty()) std::memcpy(copy.data(), bytes.data(), bytes.size());
  return copy;
}

SqliteBuffer::SqliteBuffer(SqliteBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

SqliteBuffer& SqliteBuffer::operator=(SqliteBuffer&& other) noexcept {
  if (this != &other) {
    sqlite3_free(data_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

SqliteBuffer::~SqliteBuffer() { sqlite3_free(data_); }

std::uint8_t* SqliteBuffer::release() noexcept {
  size_ = 0;
  return std::exchange(data_, nullptr);
}

void deserialize_into(SQLite::Database& db, ByteView image) { deserialize_owned(db, SqliteBuffer::copy_of(image)); }

void deserialize_owned(SQLite::Database& db, SqliteBuffer image) {
  if (!image.data()) image = SqliteBuffer(0);
  const auto size = static_cast<sqlite3_int64>(image.size());
  std::uint8_t* buffer = image.data();
  // A file in WAL mode serialises with the WAL version bytes in its header, and
  // an in-memory database refuses those; the image already holds every
  // committed page, so it is read as a rollback-journal database instead.
  if (wal_header(image.view())) buffer[18] = buffer[19] = 1;
  // Ownership passes to SQLite, which frees the buffer on close or on failure.
  const int rc = sqlite3_deserialize(db.getHandle(), "main", image.release(), size, size,
                                     SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
  if (rc != SQLITE_OK) throw SQLite::Exception(db.getHandle(), rc);
}

void deserialize_view(SQLite::Database& db, ByteView image) {
  if (image.empty() || wal_header(image)) return deserialize_into(db, image);
  const auto size = static_cast<sqlite3_int64>(image.size());
  // SQLite neither writes nor frees a read-only image.
  const int rc = sqlite3_deserialize(db.getHandle(), "main", const_cast<std::uint8_t*>(image.data()), size, size,
                                     SQLITE_DESERIALIZE_READONLY);
  if (rc != SQLITE_OK) throw SQLite::Exception(db.getHandle(), rc);
}

}  // namespace quilby
