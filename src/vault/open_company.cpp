/*
 * Turns the unlock and create forms into an open company or a sentence for the page. Both paths do
 * the slow work first, checking input and deriving the key, and only then take DB_LOCK, close the
 * open company through lock_all and hand over to open_active. An encrypted company also passes the
 * throttle, is backed up while it opens and may be re-keyed afterwards. The active company and its
 * key are shared state, changed here only under DB_LOCK.
 */
#include "vault/open_company.h"

#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <filesystem>
#include <future>
#include <mutex>

#include "base/text.h"
#include "shell/db_lock.h"
#include "shell/log.h"
#include "vault/active_company.h"
#include "vault/attachment_store.h"
#include "vault/container.h"
#include "vault/file_bytes.h"
#include "vault/key_derivation.h"
#include "vault/lock.h"
#include "vault/persist.h"
#include "vault/registry.h"
#include "vault/session_binding.h"
#include "vault/unlock.h"
#include "vault/unlock_throttle.h"
#include "vault/working_db.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t MIN_PASSWORD = 8;
constexpr const char* SWITCH_ABORTED =
    "Could not save the currently open database — switching aborted so no data is lost.";
constexpr const char* CREATE_ABORTED =
    "Could not save the currently open database — creation aborted so no data is lost.";

OpenOutcome refused(std::string message) { return OpenOutcome{std::move(message), {}, 0}; }

// `<db>.enc` as it is now, for the unlock's backup to copy whatever the
// opening then writes; nothing when there is none or it cannot be read.
std::optional<ReadOnlyFile> open_for_backup(const fs::path& db_path) {
  const fs::path enc = enc_path(db_path);
  std::error_code ec;
  if (!fs::exists(enc, ec)) return std::nullopt;
  try {
    return std::optional<ReadOnlyFile>(std::in_place, enc);
  } catch (const std::exception& error) {
    log()->error("Backup before unlock failed for '{}': {}", db_path.filename().string(), error.what());
    return std::nullopt;
  }
}

// Nothing means the pair is acceptable. Length is tested first, so a short password that also
// differs from its confirmation gets the length message.
std::optional<std::string> new_password_error(const std::string& password, const std::string& confirm) {
  if (name_length(password) < MIN_PASSWORD) return "Password must be at least 8 characters.";
  if (confirm != password) return "Passwords do not match.";
  return std::nullopt;
}

// Keeps the unencrypted file of an older build as it was, once.
void keep_pre_encryption_copy(const fs::path& db_path) {
  fs::path copy = db_path;
  copy += ".pre-encryption.bak";
  std::error_code ec;
  // An existing copy is never overwritten: after a failed first attempt, a second one leaves the
  // earlier copy as it is.
  if (fs::exists(copy, ec)) return;
  fs::copy_file(db_path, copy);
  fs::last_write_time(copy, fs::last_write_time(db_path));
}

// Makes `cid` active with `key` and opens it; on failure nothing stays
// unlocked and the sentence for the page is returned. Call under DB_LOCK,
// after the open company was locked.
OpenOutcome open_active(const std::string& cid, Key key, const Salt& salt,
                        std::optional<ContainerFile> opened = std::nullopt) {
  // Company and key go in before unlock_active, which is given neither. Each failure below clears
  // the key again, but the company stays the active one.
  set_active(cid);
  set_db_key(std::move(key), salt);
  try {
    unlock_active(std::move(opened));
  } catch (const DatabaseLockedError& error) {
    clear_db_key();
    return refused(error.what());
  } catch (const DatabaseCorruptError& error) {
    clear_db_key();
    return refused(error.what());
  } catch (const std::exception& error) {
    clear_db_key();
    return refused(std::string("Could not open this database: ") + error.what());
  }
  sweep_unlocked_attachments();
  return OpenOutcome{{}, cid, rotate_unlock_gen()};
}

OpenOutcome set_up_company(const Json& company, const std::string& password, const std::string& confirm) {
  if (auto error = new_password_error(password, confirm)) return refused(*error);
  const fs::path db_path = db_path_for(company);
  // Copied before anything is opened; if the copy fails, the exception ends the setup with the
  // open company untouched.
  if (db_state(company) == "plaintext") keep_pre_encryption_copy(db_path);
  const Salt salt = new_salt();
  // Derived before DB_LOCK is taken, so that other requests do not wait for scrypt.
  Key key = derive_key(password, salt);
  std::lock_guard lock(DB_LOCK());
  if (!lock_all()) return refused(SWITCH_ABORTED);
  return open_active(company.value("id", ""), std::move(key), salt);
}

OpenOutcome open_encrypted(const Json& company, const std::string& password) {
  const std::string cid = company.value("id", "");
  // A nonzero result is the number of seconds to wait. Asked before the derivation, so a throttled
  // attempt costs no scrypt run.
  if (const int wait = throttle_claim(cid)) {
    return refused("Too many attempts. Wait " + std::to_string(wait) + "s and try again.");
  }
  const fs::path db_path = db_path_for(company);
  const fs::path enc = enc_path(db_path);
  // Noted before the file is read: a replacement during the slow derivation then shows as a
  // different identity under the lock.
  const std::optional<FileIdentity> read_from = identity_of(enc);
  FileKeyMatch match = derive_key_for_file(password, db_path);
  if (!match.key) {
    log()->warn("Incorrect password for database '{}' (company: {})", db_path.filename().string(),
                company.value("name", ""));
    return refused("Incorrect password.");
  }
  // The password has proved right, so the count is cleared even if the switch is refused just
  // below.
  throttle_reset(cid);
  std::lock_guard lock(DB_LOCK());
  if (!lock_all()) return refused(SWITCH_ABORTED);
  set_active(cid);
  // The container opened above stands for the file only while it is the file that was read.
  if (identity_of(enc) != read_from) match.opened.reset();
  const Salt salt = match.salt;
  OpenOutcome outcome;
  {
    // Declared before the future, hence destroyed after it: a future from std::async waits for its
    // thread on destruction, and that thread still reads through this handle.
    const std::optional<ReadOnlyFile> before = open_for_backup(db_path);
    // The copy as it was before this session, made while the books open
    // (waited for before the answer); a failed copy does not stop the unlock.
    const std::future<void> backup = std::async(std::launch::async, [&] {
      try {
        if (before) make_backup(db_path, "unlock", &*before);
      } catch (const std::exception& error) {
        log()->error("Backup before unlock failed for '{}': {}", db_path.filename().string(), error.what());
      }
    });
    outcome = open_active(cid, std::move(*match.key), salt, std::move(match.opened));
  }
  // Runs after the block above has waited for the backup, so the backup is done before
  // persist_active writes the file under the new key. The salt stays the same; only the scrypt
  // parameters change.
  if (outcome.ok() && !match.is_current) {
    upgrade_kdf(password, salt, [](Key&& current) {
      set_db_key(std::move(current), db_salt());
      persist_active();
    });
  }
  return outcome;
}

bool probe_crypto() {
  // A fetch gives null when no loaded provider offers the algorithm; freeing null does nothing, so
  // both frees need no test.
  EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
  EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "SCRYPT", nullptr);
  const bool ok = cipher && kdf;
  EVP_CIPHER_free(cipher);
  EVP_KDF_free(kdf);
  return ok;
}

}  // namespace

bool crypto_ok() {
  // A function-local static is initialised once even with several threads calling; the answer then
  // holds until the process ends.
  static const bool ok = probe_crypto();
  return ok;
}

OpenOutcome unlock_company(const Json& company, const std::string& password, const std::string& confirm) {
  if (!crypto_ok()) return refused(CRYPTO_MISSING_MESSAGE);
  // Every state but "encrypted" means a password is being set for the first time, so `confirm`
  // matters only on that path.
  if (db_state(company) != "encrypted") return set_up_company(company, password, confirm);
  return open_encrypted(company, password);
}

OpenOutcome create_company(const std::string& raw_name, const std::string& password, const std::string& confirm) {
  if (!crypto_ok()) return refused(CRYPTO_MISSING_MESSAGE);
  if (!valid_utf8(raw_name)) return refused(NAME_NOT_TEXT_MESSAGE);
  const std::string name = trim_name(raw_name);
  if (name.empty()) return refused("Please enter a database name.");
  if (has_control_character(name)) return refused(NAME_CONTROL_MESSAGE);
  if (name_length(name) > MAX_COMPANY_NAME) return refused(name_too_long_message());
  if (name_taken(load_companies(), name)) return refused(duplicate_name_message(name));
  if (auto error = new_password_error(password, confirm)) return refused(*error);
  const Salt salt = new_salt();
  Key key = derive_key(password, salt);
  std::lock_guard lock(DB_LOCK());
  if (!lock_all()) return refused(CREATE_ABORTED);
  // Registered only once the open company is closed, so a refused creation leaves no entry behind.
  const Json company = add_company(name);
  return open_active(company.value("id", ""), std::move(key), salt);
}

}  // namespace quilby
