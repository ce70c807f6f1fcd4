/*
 * Keeps the unlocked company's key, salt, mode, path and in-memory connection in one
 * function-local static, reached through small accessors that rely on the caller holding DB_LOCK.
 * The memory limit and the unlocked flag are atomics beside it. Connections come either from an
 * image loaded into memory or from a database file, and both kinds are configured before they are
 * handed out.
 */
#include "vault/file_bytes.h"
#include "vault/working_db.h"

#include <atomic>
#include <fstream>
#include <stdexcept>

#include "books/schema.h"
#include "vault/image_copies.h"
#include "vault/sqlite_image.h"

namespace quilby {
namespace {

struct WorkingState {
  std::optional<Key> key;
  Salt salt{};
  DbMode mode = DbMode::none;
  std::filesystem::path db_path;
  std::unique_ptr<SQLite::Database> mem;
};

WorkingState& state() {
  static WorkingState working;
  return working;
}

std::atomic<std::int64_t> mem_limit{MEM_LIMIT_BYTES};
// Mirrors key.has_value() for readers that do not hold DB_LOCK (the unlock gate).
std::atomic<bool> unlocked{false};

// Tries a full round trip: one row is written, serialised, loaded into a second database and read
// back. An exception at any step counts as no support.
bool probe_serialize() {
  try {
    SQLite::Database source(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    source.exec("CREATE TABLE probe (x); INSERT INTO probe VALUES (1)");
    const Bytes image = serialize_conn(source);
    SQLite::Database copy(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    deserialize_into(copy, image);
    return copy.execAndGet("SELECT x FROM probe").getInt() == 1;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

const char* to_string(DbMode mode) {
  switch (mode) {
    case DbMode::memory: return "memory";
    case DbMode::file: return "file";
    case DbMode::none: return "none";
  }
  return "none";
}

std::int64_t mem_limit_bytes() { return mem_limit.load(); }
void set_mem_limit_bytes(std::int64_t bytes) { mem_limit.store(bytes); }

bool serialize_ok() {
  // A function-local static is initialised once even when several threads arrive together, so the
  // probe does not run again.
  static const bool ok = probe_serialize();
  return ok;
}

bool company_unlocked() { return unlocked.load(); }

const Key& db_key() {
  if (!state().key) throw std::logic_error("no company is unlocked");
  return *state().key;
}

const Salt& db_salt() { return state().salt; }

void set_db_key(Key key, const Salt& salt) {
  state().key = std::move(key);
  state().salt = salt;
  // Raised last, and lowered first in clear_db_key, so that a reader without DB_LOCK does not see
  // true before the key and salt are in place.
  unlocked.store(true);
}

void clear_db_key() {
  unlocked.store(false);
  state().key.reset();
  state().salt.fill(0);
}

DbMode db_mode() { return state().mode; }
void set_db_mode(DbMode mode) { state().mode = mode; }

std::filesystem::path working_db_path() { return state().db_path; }
void set_working_db_path(const std::filesystem::path& db_path) { state().db_path = db_path; }

SQLite::Database& mem_conn() {
  if (!state().mem) throw std::logic_error("no in-memory database is open");
  return *state().mem;
}

std::unique_ptr<SQLite::Database> new_mem_conn(std::optional<ByteView> image) {
  // No image and an empty one take the same path: both become an empty buffer.
  return new_mem_conn(SqliteBuffer::copy_of(image.value_or(ByteView{})));
}

std::unique_ptr<SQLite::Database> new_mem_conn(SqliteBuffer image) {
  auto conn = std::make_unique<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  // Even an empty database is loaded as an image, so that its content can
  // always be read in place (live_image).
  deserialize_owned(*conn, std::move(image));
  configure_connection(*conn);
  return conn;
}

void set_mem_conn(std::unique_ptr<SQLite::Database> conn) {
  // The assignment below destroys the previous connection, so the copies of its image are dropped
  // first.
  forget_image_copies();
  state().mem = std::move(conn);
}

void close_mem() {
  forget_image_copies();
  state().mem.reset();
}

std::unique_ptr<SQLite::Database> open_db_file(const std::filesystem::path& path, bool create) {
  auto conn = std::make_unique<SQLite::Database>(
      path.string(), create ? SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE : SQLite::OPEN_READWRITE);
  configure_connection(*conn);
  return conn;
}

Bytes file_image(const std::filesystem::path& path) {
  if (serialize_ok()) {
    // Opened without `create`, so a missing file throws instead of yielding the image of a new,
    // empty database.
    auto conn = open_db_file(path, false);
    return serialize_conn(*conn);
  }
  return read_file_bytes(path);
}

}  // namespace quilby
