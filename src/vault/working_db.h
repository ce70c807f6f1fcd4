#pragma once
// The working database of the unlocked company and its process-wide state:
// key, salt, mode (memory or file) and the in-memory connection. At most one
// company is unlocked. Call everything here under DB_LOCK.

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "vault/bytes.h"
#include "vault/key.h"
#include "vault/sqlite_image.h"

namespace quilby {

enum class DbMode { none, memory, file };
const char* to_string(DbMode mode);

// Largest image opened in memory mode; larger ones are worked on as a file.
inline constexpr std::int64_t MEM_LIMIT_BYTES = 268'435'456;
std::int64_t mem_limit_bytes();
void set_mem_limit_bytes(std::int64_t bytes);  // tests lower it to reach file mode cheaply

// The SQLite library can serialise a database to bytes and load one back;
// decided once, on first use.
bool serialize_ok();

// A key (and its salt) is in memory: the company is unlocked. Also safe
// without DB_LOCK.
bool company_unlocked();
const Key& db_key();  // only while unlocked
const Salt& db_salt();
void set_db_key(Key key, const Salt& salt);
void clear_db_key();

DbMode db_mode();
void set_db_mode(DbMode mode);

// The database file of the unlocked company, fixed at unlock; the active
// company's while locked.
std::filesystem::path working_db_path();
void set_working_db_path(const std::filesystem::path& db_path);

// The in-memory connection; only in memory mode.
SQLite::Database& mem_conn();
// A new in-memory database holding `image` (empty or nothing: an empty one),
// configured for the books.
std::unique_ptr<SQLite::Database> new_mem_conn(std::optional<ByteView> image);
// The same with `image` itself as the content, taken over without a copy.
std::unique_ptr<SQLite::Database> new_mem_conn(SqliteBuffer image);
void set_mem_conn(std::unique_ptr<SQLite::Database> conn);
void close_mem();

// A configured connection to a database file; `create` allows a new file.
std::unique_ptr<SQLite::Database> open_db_file(const std::filesystem::path& path, bool create);

// The image a database file holds, read through SQLite so that a hot journal
// is rolled back first; the raw bytes when SQLite cannot serialise.
Bytes file_image(const std::filesystem::path& path);

}  // namespace quilby
