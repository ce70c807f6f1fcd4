/*
 * Finds the receipt key in the company database, or draws and stores one when there is none. The
 * lookup never writes; only `attachment_key` creates the table and its single row.
 */
#include "vault/attachment_key.h"

#include <SQLiteCpp/Statement.h>

#include <cstring>
#include <stdexcept>

namespace quilby {

std::optional<Key> find_attachment_key(SQLite::Database& db) {
  // Preparing the select against a missing table would throw.
  if (!db.tableExists("attachment_key")) return std::nullopt;
  SQLite::Statement select(db, "SELECT key FROM attachment_key WHERE id = 1");
  if (!select.executeStep()) return std::nullopt;
  const SQLite::Column column = select.getColumn(0);
  // The length is checked before the copy below, which reads exactly KEY_BYTES from the blob.
  if (column.getBytes() != static_cast<int>(KEY_BYTES)) {
    throw std::runtime_error("The stored receipt key is damaged.");
  }
  Key key;
  std::memcpy(key.writable_bytes().data(), column.getBlob(), KEY_BYTES);
  return key;
}

// Table and row belong to the caller's transaction: a rollback takes a newly drawn key with them.
Key attachment_key(SQLite::Database& db) {
  if (std::optional<Key> stored = find_attachment_key(db)) return std::move(*stored);
  db.exec(
      "CREATE TABLE IF NOT EXISTS attachment_key ("
      "id INTEGER PRIMARY KEY CHECK (id = 1), "
      "key BLOB NOT NULL CHECK (length(key) = 32), "
      "created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%S', 'now')))");
  Key key;
  fill_random(key.writable_bytes());
  SQLite::Statement insert(db, "INSERT INTO attachment_key (id, key) VALUES (1, ?)");
  insert.bind(1, key.bytes().data(), static_cast<int>(KEY_BYTES));
  insert.exec();
  return key;
}

}  // namespace quilby
