#include "vault/restore.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

#include "base/refusal.h"
#include "books/audit.h"
#include "shell/db_lock.h"
#include "shell/log.h"
#include "vault/backups.h"
#include "vault/container.h"
#include "vault/durable_file.h"
#include "vault/error_name.h"
#include "vault/get_db.h"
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

Bytes read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Could not read '" + path.filename().string() + "'");
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What follows the last "/" or "\", so no text can name a file outside the folder.
std::string last_component(const std::string& file) {
  const auto slash = file.find_last_of("/\\");
  return slash == std::string::npos ? file : file.substr(slash + 1);
}

// Makes `image` the company's data: its container replaces `<db>.enc`, the
// unlock sequence opens it (bringing an older schema up to date) and the
// restore is recorded.
void load_image(const fs::path& db_path, const Bytes& image, const std::string& name) {
  // A file-mode working file holds nothing the snapshot just written lacks.
  delete_plaintext_or_raise(db_path);
  close_mem();
  set_db_mode(DbMode::none);
  write_enc(db_path, encrypt_bytes(image, db_key(), db_salt()), db_key(), image);
  unlock_active();
  get_db([&](SQLite::Database& db) {
    audit(db, "restore", "database", 0, "Restored backup " + name, Json{{"backup", name}});
  });
  persist_active();
}

// Puts the data the company had before the restore back in place and opens
// it; when that fails too the company is locked, so nothing half-loaded is used.
void reopen_previous(const fs::path& db_path, const std::optional<fs::path>& safety_copy) {
  try {
    if (safety_copy) write_enc(db_path, read_bytes(*safety_copy));
    std::error_code ec;
    fs::remove(db_path, ec);
    unlock_active();
  } catch (const std::exception& error) {
    log()->critical("Could not reopen '{}' after a failed restore — the company was locked; unlock it again.\n{}: {}",
                    db_path.filename().string(), error_name(error), error.what());
    clear_unlock_state();
    end_browser_session();
  }
}

}  // namespace

std::string restore_backup(const std::string& file) {
  std::lock_guard lock(DB_LOCK());
  if (!company_unlocked()) throw bad_request("No database is open.");
  const std::string name = last_component(file);
  if (!has_enc_suffix(name) || name.find('\0') != std::string::npos) throw bad_request("Invalid backup selection.");
  const fs::path db_path = working_db_path();
  const std::optional<fs::path> chosen = find_backup(db_path, name);
  if (!chosen) throw not_found("That backup no longer exists.");

  const std::optional<Bytes> image = decrypt_bytes(read_bytes(*chosen), db_key());
  if (!image) {
    throw bad_request(
        "This backup cannot be opened with the current password (it may predate a password change). Nothing was "
        "changed.");
  }
  const std::string integrity = sqlite_integrity_bytes(*image);
  if (integrity != "ok") {
    throw bad_request("That backup failed its integrity check (" + integrity + "). Nothing was changed.");
  }
  const std::optional<fs::path> safety_copy = save_then_copy(
      db_path, {"pre-restore", "Restore aborted: current data could not be saved first ({error}). Nothing was changed.",
                "Restore aborted: could not save a pre-restore safety copy. Nothing was changed."});

  // From here the handler writes the snapshot, and undoes its own failures.
  mark_persisted();
  try {
    load_image(db_path, *image, name);
  } catch (const std::exception& error) {
    log()->critical("Restore FAILED loading '{}' for '{}'\n{}: {}", name, db_path.filename().string(),
                    error_name(error), error.what());
    reopen_previous(db_path, safety_copy);
    throw Refusal(500, std::string("Restore failed while loading the backup (") + error.what() +
                           "). A pre-restore safety copy is in the backups folder.");
  }
  log()->info("Restored '{}' from backup '{}'", db_path.filename().string(), name);
  return name;
}

}  // namespace quilby
