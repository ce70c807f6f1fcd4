#pragma once
// A database as bytes and back: SQLite's serialise of a connection's main
// schema, and loading an image into a connection in place of its content.
// Call under whatever lock guards the connection.

#include <SQLiteCpp/SQLiteCpp.h>

#include <optional>

#include "vault/bytes.h"

namespace quilby {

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

}  // namespace quilby
