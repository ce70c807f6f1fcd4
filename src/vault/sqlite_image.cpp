#include "vault/sqlite_image.h"

#include <sqlite3.h>

#include <cstring>
#include <memory>

namespace quilby {
namespace {

struct SqliteFree {
  void operator()(unsigned char* p) const { sqlite3_free(p); }
};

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

void deserialize_into(SQLite::Database& db, ByteView image) {
  const auto size = static_cast<sqlite3_int64>(image.size());
  // Ownership passes to SQLite, which frees the buffer on close or on failure.
  auto* buffer = static_cast<unsigned char*>(sqlite3_malloc64(image.empty() ? 1 : image.size()));
  if (!buffer) throw SQLite::Exception("Out of memory loading a database image", SQLITE_NOMEM);
  if (!image.empty()) std::memcpy(buffer, image.data(), image.size());
  // A file in WAL mode serialises with the WAL version bytes in its header, and
  // an in-memory database refuses those; the image already holds every
  // committed page, so it is read as a rollback-journal database instead.
  if (image.size() >= 100 && buffer[18] == 2 && buffer[19] == 2) buffer[18] = buffer[19] = 1;
  const int rc = sqlite3_deserialize(db.getHandle(), "main", buffer, size, size,
                                     SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
  if (rc != SQLITE_OK) throw SQLite::Exception(db.getHandle(), rc);
}

}  // namespace quilby
