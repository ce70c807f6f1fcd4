/*
 * Replaces the open company's password while holding DB_LOCK from the first check to the last
 * write. The order matters: the request is checked, the data is saved and copied under the old
 * key, and only then are a new salt and key put in force and the container written again. The
 * password check takes DB_LOCK a second time on the same thread, so that lock has to be recursive.
 */
#include "vault/change_password.h"

#include <openssl/crypto.h>

#include <filesystem>
#include <mutex>

#include "base/refusal.h"
#include "shell/db_lock.h"
#include "shell/log.h"
#include "vault/container.h"
#include "vault/key_derivation.h"
#include "vault/open_company.h"
#include "vault/persist.h"
#include "vault/registry.h"
#include "vault/request_flags.h"
#include "vault/safety_copy.h"
#include "vault/working_db.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;

// The refusal below spells out the number 8, so the two must change together.
constexpr std::size_t MIN_PASSWORD = 8;

// Every check runs before anything is written, in the order the user is told.
void check(const PasswordChange& change, const fs::path& db_path) {
  if (!change.current || !verify_active_password(*change.current)) {
    log()->warn("Failed change-password attempt (wrong current password) for '{}'", db_path.filename().string());
    throw bad_request("Current password is incorrect.");
  }
  if (!change.new_password || name_length(*change.new_password) < MIN_PASSWORD) {
    throw bad_request("New password must be at least 8 characters.");
  }
  if (!change.confirm || *change.confirm != *change.new_password) throw bad_request("New passwords do not match.");
  // Both values can be read here because the checks above have already thrown for missing ones.
  if (*change.new_password == *change.current) throw bad_request("New password must differ from the current one.");
}

}  // namespace

bool verify_active_password(std::string_view password) {
  std::lock_guard lock(DB_LOCK());
  if (!company_unlocked()) return false;
  // The key in force may come from either parameter set, so a mismatch under the first is not yet
  // a wrong password.
  for (const ScryptParams& params : {SCRYPT, SCRYPT_LEGACY}) {
    try {
      const Key candidate = derive_key(password, db_salt(), params);
      if (CRYPTO_memcmp(candidate.bytes().data(), db_key().bytes().data(), KEY_BYTES) == 0) return true;
    } catch (const std::exception&) {
      // A set that cannot be derived does not match; the next one may.
    }
  }
  return false;
}

void change_password(const PasswordChange& change) {
  std::lock_guard lock(DB_LOCK());
  if (!crypto_ok()) throw bad_request(CRYPTO_MISSING_MESSAGE);
  if (!company_unlocked()) throw bad_request("No database is unlocked.");
  const fs::path db_path = working_db_path();
  check(change, db_path);

  // Taken before anything changes, as the handler below needs them to go back.
  const Key old_key = db_key();
  const Salt old_salt = db_salt();
  mark_persisted();
  try {
    // Must come before the key changes: the copy then opens with the current password, and a
    // failure stops the change before a new key exists.
    save_then_copy(db_path, {"pre-passwd", "Could not change password: {error}",
                             "Password change aborted: the safety backup could not be created."});
    const Salt salt = new_salt();
    set_db_key(derive_key(*change.new_password, salt), salt);
    persist_active();
  } catch (const Refusal&) {
    throw;
  } catch (const std::exception& error) {
    // Key and salt go back as a pair, since a key can only be derived again from the salt it was
    // made with.
    set_db_key(old_key, old_salt);
    throw Refusal(500, std::string("Could not change password: ") + error.what());
  }
  log()->info("Password changed for '{}'", db_path.filename().string());
}

}  // namespace quilby
