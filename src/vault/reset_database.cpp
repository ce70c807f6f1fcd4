#include "vault/reset_database.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

#include "base/refusal.h"
#include "shell/db_lock.h"
#include "shell/log.h"
#include "vault/active_company.h"
#include "vault/backups.h"
#include "vault/container.h"
#include "vault/error_name.h"
#include "vault/health_check.h"
#include "vault/lock.h"
#include "vault/persist.h"
#include "vault/request_flags.h"
#include "vault/safety_copy.h"
#include "vault/unlock.h"
#include "vault/working_db.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;

// The sentence for a safety copy that cannot be relied on, or nothing when
// it decrypts under the company key and passes the health check.
std::optional<std::string> verification_problem(const fs::path& copy) {
  std::ifstream in(copy, std::ios::binary);
  if (!in) return "it could not be read";
  const Bytes blob(std::istreambuf_iterator<char>(in), {});
  // The copy was made from the file persist_active has just written with this key, so it must open
  // with it.
  const std::optional<Bytes> image = decrypt_bytes(blob, db_key());
  if (!image) return "it does not decrypt under the current key";
  std::string integrity = sqlite_integrity_bytes(*image);
  if (integrity != "ok") return integrity;
  return std::nullopt;
}

void remove_if_present(const fs::path& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return;
  // Throws when the file cannot be deleted, which sends the reset into recover instead of
  // unlocking over old data.
  fs::remove(path);
}

// Puts the safety copy back after the new database could not be built, and
// locks the company so that the user unlocks it again from what is on disk.
std::string recover(const fs::path& db_path, const std::optional<fs::path>& copy, const std::exception& error) {
  log()->critical("Reset failed AFTER deletion for '{}' — restoring the pre-reset backup\n{}: {}",
                  db_path.filename().string(), error_name(error), error.what());
  bool restored = false;
  if (copy) {
    try {
      copy_with_times(ReadOnlyFile(*copy), enc_path(db_path));
      restored = true;
    } catch (const std::exception&) {
      log()->critical("Could not restore pre-reset backup {}", copy->string());
    }
  }
  std::error_code ec;
  // The partly built working file goes, so that the next unlock starts from `<db>.enc`. The error
  // code is not read because the check below tests whether the file is still there.
  fs::remove(db_path, ec);
  if (fs::exists(db_path, ec)) {
    log()->critical("SECURITY: decrypted '{}' left on disk after a failed reset — remove it manually.",
                    db_path.string());
  }
  clear_unlock_state();
  end_browser_session();
  return std::string("Reset failed while creating the new database. ") +
         (restored ? std::string("Your previous data was RESTORED from the safety backup — unlock the company again.")
                   : "The safety backup could not be restored automatically; recover it manually from " +
                         (copy ? copy->string() : std::string("the backups folder")) + ".") +
         " (" + error.what() + ")";
}

}  // namespace

std::string reset_database() {
  std::lock_guard lock(DB_LOCK());
  // Without a key the new database could not be encrypted, and `<db>.enc` would go.
  if (!company_unlocked()) throw bad_request("No database is open.");
  const fs::path db_path = working_db_path();
  const std::optional<fs::path> copy = save_then_copy(
      db_path, {"pre-reset", "Reset aborted: current data could not be saved first ({error}). Nothing was deleted.",
                "Reset aborted: the safety backup could not be created, so nothing was deleted."});
  if (copy) {
    if (const auto problem = verification_problem(*copy)) {
      throw Refusal(500, "Reset aborted: the safety backup failed verification (" + *problem + "). Nothing was deleted.");
    }
  }

  mark_persisted();
  try {
    remove_if_present(db_path);
    remove_if_present(enc_path(db_path));
    unlock_active();
  } catch (const std::exception& error) {
    throw Refusal(500, recover(db_path, copy, error));
  }
  log()->info("Reset '{}' to a new, empty database", db_path.filename().string());
  return get_active_company().value("name", "");
}

}  // namespace quilby
