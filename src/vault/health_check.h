#pragma once
// The health check run on every decrypted database image before it is used:
// SQLite's integrity and foreign-key checks on a private in-memory copy that
// leaves no plaintext on disk. Safe from any thread.

#include <string>

#include <SQLiteCpp/Database.h>

#include "vault/bytes.h"

namespace quilby {

// "ok" for a healthy image (an empty one is a valid, empty database);
// otherwise a readable description of the problem. Only the exact text "ok"
// means healthy. Never throws.
std::string sqlite_integrity_bytes(ByteView data) noexcept;
enum class CheckThreads { shared, one };
// The same check on an open connection, for an image already loaded into one;
// shared among threads unless `one` is asked for.
std::string sqlite_integrity(SQLite::Database& db, CheckThreads threads = CheckThreads::shared) noexcept;

}  // namespace quilby
