#pragma once
// A database as bytes and back: SQLite's serialise of a connection's main
// schema, and loading an image into a connection in place of its content.
// Call under whatever lock guards the connection.

#include <SQLiteCpp/SQLiteCpp.h>

#include <optional>

#include "vault/bytes.h"

namespace quilby {

// Memory from SQLite's own allocator, so that a connection can take it over
// as its database image without a copy. Move-only; frees itself.
class SqliteBuffer {
 public:
  SqliteBuffer() = default;
  // Throws SQLite::Exception when out of memory.
  explicit SqliteBuffer(std::size_t size);
  static SqliteBuffer copy_of(ByteView bytes);
  SqliteBuffer(SqliteBuffer&& other) noexcept;
  SqliteBuffer& operator=(SqliteBuffer&& other) noexcept;
  ~SqliteBuffer();

  std::uint8_t* data() { return data_; }
  std::size_t size() const { return size_; }
  ByteView view() const { return ByteView(data_, size_); }
  std::span<std::uint8_t> span() { return std::span<std::uint8_t>(data_, size_); }
  // Gives up ownership: the memory is the caller's to sqlite3_free.
  std::uint8_t* release() noexcept;

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

// The image of `db`'s main schema, as the bytes of a database file would be.
// Throws SQLite::Exception when SQLite cannot produce it.
Bytes serialize_conn(SQLite::Database& db);

// The content of `db`'s main schema where SQLite holds it in memory (a loaded
// image), without copying; nothing for a database of another kind. Valid until
// the connection next changes.
std::optional<ByteView> live_image(SQLite::Database& db);

// Replaces the whole content of `db`'s main schema with a writable in-memory
// copy of `image`; an empty image gives an empty database, and the image of a
// file in WAL mode opens as well. Throws SQLite::Exception.
void deserialize_into(SQLite::Database& db, ByteView image);
// The same with `image` itself as the content: the connection keeps and frees it.
void deserialize_owned(SQLite::Database& db, SqliteBuffer image);
// The same, read-only, reading `image` in place (it must outlive the
// connection); an empty or WAL-mode image is copied as above.
void deserialize_view(SQLite::Database& db, ByteView image);

}  // namespace quilby
