#pragma once
// The key receipt files are encrypted under: 32 random bytes drawn once per
// company and kept inside the company database, never the password key.
// The database is the only thing the password protects, so a password change
// re-encrypts that one file and carries the key along: no receipt is ever
// re-encrypted, and none can be left under a key the company no longer has.
// A database and its receipts stay matched through backups and restores too,
// since every attachment row is written under the key in the same database.
// Receipt containers still carry the company's salt of the moment in their
// salt field; it is never read. Call only under DB_LOCK, on the working
// connection, inside the caller's transaction.

#include <SQLiteCpp/Database.h>

#include <optional>

#include "vault/key.h"

namespace quilby {

// The company's receipt key; drawn and stored on first use.
Key attachment_key(SQLite::Database& db);

// The stored key, or nothing when no receipt was ever stored; writes nothing.
std::optional<Key> find_attachment_key(SQLite::Database& db);

}  // namespace quilby
