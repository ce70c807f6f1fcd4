/*
 * Closes the open company in a fixed order: save, check the snapshot, delete the plaintext,
 * release the lock file, then clear the state in memory. A failed save or deletion makes lock_all
 * return false before that state is cleared. Functions that touch shared state take DB_LOCK
 * themselves, and lock_all calls emergency_dump while holding it, so the lock has to be
 * re-entrant.
 */
#include "vault/lock.h"

#include <mutex>
#include <stdexcept>

#include "shell/db_lock.h"
#include "shell/log.h"
#include "vault/background_check.h"
#include "vault/db_lock_file.h"
#include "vault/error_name.h"
#include "vault/persist.h"
#include "vault/session_binding.h"
#include "vault/snapshot_check.h"
#include "vault/snapshot_mark.h"
#include "vault/sqlite_image.h"
#include "vault/synced_file.h"
#include "vault/working_db.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;

// The path whose deletion failed in lock_all, kept until forget_lock_error clears it. Guarded by
// DB_LOCK.
std::optional<fs::path> lock_error;

// Call under DB_LOCK, after releasing the lock file. Background checks stop first, before the
// connection closes and the key is cleared.
void forget_working_state() {
  stop_background_checks();  // and with them the copies of the key
  close_mem();
  forget_file_snapshot();
  set_db_mode(DbMode::none);
  clear_db_key();
  rotate_unlock_gen();
}

}  // namespace

std::optional<fs::path> last_lock_error() {
  std::lock_guard lock(DB_LOCK());
  return lock_error;
}

void forget_lock_error() {
  std::lock_guard lock(DB_LOCK());
  lock_error.reset();
}

void delete_plaintext_or_raise(const fs::path& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return;
  // remove() also returns false when the file vanished in the meantime; only a set error code is a
  // failure.
  if (!fs::remove(path, ec) && ec) {
    log()->critical("SECURITY: could not delete plaintext database '{}': {}", path.string(), ec.message());
    throw fs::filesystem_error("Could not delete plaintext database", path, ec);
  }
  if (fs::exists(path, ec)) {
    log()->critical("SECURITY: plaintext database '{}' still present after delete", path.string());
    throw std::runtime_error("Plaintext database still present after delete: " + path.string());
  }
}

void emergency_dump(const fs::path& db_path) noexcept {
  std::lock_guard lock(DB_LOCK());
  if (db_mode() != DbMode::memory) return;
  fs::path dump = db_path;
  // Appended to the whole name: "books.db" gives "books.db.emergency.db".
  dump += ".emergency.db";
  try {
    const Bytes image = serialize_conn(mem_conn());
    // Written whole under another name and renamed, so a full disk leaves no truncated dump.
    replace_file(dump, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
    log()->critical("EMERGENCY plaintext dump written to '{}' — re-encrypt it by unlocking the company once "
                    "persistence works again, then delete the dump.",
                    dump.string());
  } catch (const std::exception& error) {
    log()->critical("Emergency dump ALSO failed for '{}' — recent changes exist only in this process's memory.\n{}: {}",
                    db_path.filename().string(), error_name(error), error.what());
  }
}

bool lock_all() {
  std::lock_guard lock(DB_LOCK());
  if (company_unlocked()) {
    const fs::path db_path = working_db_path();
    try {
      // Books unchanged since their last snapshot are already on disk as they are.
      if (!snapshot_current()) persist_active();
    } catch (const std::exception& error) {
      log()->critical("LOCK ABORTED for '{}': encrypted snapshot failed — keeping the database unlocked so no data "
                      "is lost.\n{}: {}",
                      db_path.filename().string(), error_name(error), error.what());
      // Failure of the dump is only logged, so the lock is reported as refused either way.
      emergency_dump(db_path);
      return false;
    }
    // The lock checks the snapshot it leaves itself, from memory.
    stop_background_checks();
    check_snapshot_before_lock(db_path);
    try {
      // Reached only once the snapshot is current, so the plaintext is never removed ahead of a
      // save. On failure the lock file is still held and the key still in memory.
      delete_plaintext_or_raise(db_path);
    } catch (const std::exception&) {
      lock_error = db_path;
      return false;
    }
    release_db_lock(db_path);
  }
  // Runs with no company open too, so the unlock generation rotates on each successful call.
  forget_working_state();
  return true;
}

void clear_unlock_state() {
  std::lock_guard lock(DB_LOCK());
  // The path is asked for before forget_working_state resets the mode.
  if (company_unlocked()) release_db_lock(working_db_path());
  forget_working_state();
}

}  // namespace quilby
