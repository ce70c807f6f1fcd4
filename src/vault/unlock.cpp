#include "vault/unlock.h"

#include <ctime>
#include <algorithm>

#include "books/dates.h"
#include "books/schema.h"
#include "shell/db_lock.h"
#include "shell/log.h"
#include "vault/active_company.h"
#include "vault/container.h"
#include "vault/db_lock_file.h"
#include "vault/durable_file.h"
#include "vault/error_name.h"
#include "vault/file_bytes.h"
#include "vault/health_check.h"
#include "vault/image_copies.h"
#include "vault/persist.h"
#include "vault/registry.h"
#include "vault/snapshot_mark.h"
#include "vault/sqlite_image.h"
#include "vault/stale_temps.h"
#include "vault/synced_file.h"
#include "vault/working_db.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;

class DecryptFailed : public std::runtime_error {
 public:
  DecryptFailed() : std::runtime_error("the encrypted file does not authenticate under this key") {}
};

BackupMaker& backup_maker() {
  static BackupMaker maker;
  return maker;
}

bool present(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

std::uintmax_t size_of(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  return ec ? 0 : size;
}

fs::path backup_folder(const fs::path& db_path) {
  fs::path folder = enc_path(db_path);
  folder += ".backups";
  return folder;
}

// A working file left by an earlier file-mode session that is at least as new
// as the encrypted copy: it may hold changes the container does not.
bool newer_working_file(const fs::path& db_path) {
  std::error_code ec;
  if (size_of(db_path) == 0) return false;
  const auto working_time = fs::last_write_time(db_path, ec);
  if (ec) return false;
  const auto enc_time = fs::last_write_time(enc_path(db_path), ec);
  return !ec && working_time >= enc_time;
}

// Takes the newer working file as the company's data and stores it in
// `<db>.enc` at once, so that no later failure of this unlock can lose it.
// A damaged one is moved aside, untouched, and the encrypted copy is used.
std::optional<Bytes> adopt_working_file(const fs::path& db_path) {
  const std::string name = db_path.filename().string();
  std::string health;
  Bytes image;
  try {
    image = file_image(db_path);
    health = sqlite_integrity_bytes(image);
  } catch (const std::exception& error) {
    health = error_name(error) + ": " + error.what();
  }
  if (health != "ok") {
    const fs::path aside = db_path.string() + ".damaged-" + local_time_text(std::time(nullptr), "%Y%m%d-%H%M%S") + ".db";
    fs::rename(db_path, aside);
    log()->critical("Working file '{}' is newer than the encrypted copy but failed its integrity check ({}); "
                    "moved it to '{}' and opening the encrypted copy instead.",
                    name, health, aside.string());
    return std::nullopt;
  }
  log()->info("Using working file '{}' ({} bytes) — it is newer than the encrypted copy", name, image.size());
  write_enc(db_path, encrypt_bytes(image, db_key(), db_salt()), db_key(), image);
  return image;
}

SchemaSetup schema_setup(const Json& company, const fs::path& db_path) {
  SchemaSetup setup;
  if (const auto it = company.find("properties"); it != company.end() && it->is_array()) {
    for (const Json& property : *it) {
      if (property.is_string()) setup.registry_properties.push_back(property.get<std::string>());
    }
  }
  if (backup_maker() && present(enc_path(db_path))) {
    setup.backup_before_migration = [db_path](const std::string& tag) {
      if (!make_backup(db_path, tag) && present(enc_path(db_path))) {
        throw std::runtime_error("Pre-migration backup (" + tag + ") could not be created — migration aborted.");
      }
    };
  }
  return setup;
}

void check_health(const fs::path& db_path, const std::string& health, std::size_t size) {
  const std::string name = db_path.filename().string();
  if (health == "ok") {
    log()->info("Integrity check OK for '{}' ({} bytes)", name, size);
    return;
  }
  const fs::path folder = backup_folder(db_path);
  log()->error("INTEGRITY CHECK FAILED for '{}' ({} bytes): {} — unlock refused; restore from the rotating "
               "backups in '{}'",
               name, size, health, folder.string());
  throw DatabaseCorruptError("Integrity check failed: " + health +
                             ". Unlock refused so the damage is not made worse. Restore a backup from the \"" +
                             folder.filename().string() + "\" folder (see RESTORE_README in any backup zip).");
}

// Whether the connection holds exactly `image`, the content of `<db>.enc`:
// then the file on disk is already its snapshot.
bool holds(SQLite::Database& conn, const Bytes& image) {
  const std::optional<ByteView> live = live_image(conn);
  return live && std::equal(live->begin(), live->end(), image.begin(), image.end());
}

// `conn` was loaded from `image`; `image_on_disk`: it is what `<db>.enc` holds.
void open_in_memory(const fs::path& db_path, std::unique_ptr<SQLite::Database> conn, std::optional<Bytes> image,
                    bool image_on_disk, const SchemaSetup& setup) {
  init_db(*conn, setup);
  const bool unchanged = image && image_on_disk && holds(*conn, *image);
  set_mem_conn(std::move(conn));
  set_db_mode(DbMode::memory);
  if (unchanged) {
    const std::size_t size = image->size();
    keep_image_copy(ImageCopy{std::move(*image), 0, size, true});
    mark_enc_snapshot(db_path);
  } else {
    image.reset();
    persist_active();
  }
  std::error_code ec;
  fs::remove(db_path, ec);
}

void open_as_file(const fs::path& db_path, const std::optional<Bytes>& image, bool image_on_disk,
                  const SchemaSetup& setup) {
  if (image && image_on_disk) mark_file_snapshot(db_path, *image);
  {
    auto conn = open_db_file(db_path, true);
    init_db(*conn, setup);
  }
  set_db_mode(DbMode::file);
  if (!file_matches_snapshot(db_path)) persist_active();
}

}  // namespace

void install_backup_maker(BackupMaker maker) { backup_maker() = std::move(maker); }

std::optional<fs::path> make_backup(const fs::path& db_path, const std::string& tag) {
  if (!backup_maker()) return std::nullopt;
  return backup_maker()(db_path, tag);
}

std::optional<Bytes> load_active_bytes(const fs::path& db_path) {
  const std::string name = db_path.filename().string();
  const fs::path enc = enc_path(db_path);
  if (present(enc)) {
    const Bytes blob = read_file_bytes(enc);
    log()->info("Reading encrypted DB '{}' (.enc = {} bytes)", name, blob.size());
    std::optional<Bytes> image = decrypt_bytes(blob, db_key());
    if (!image) {
      const DecryptFailed error;
      log()->error("DECRYPT FAILED for '{}' (.enc = {} bytes): {}: {} — likely wrong password or a "
                   "corrupted/truncated .enc file",
                   name, blob.size(), error_name(error), error.what());
      throw error;
    }
    log()->info("Decrypted DB '{}' -> {} bytes of SQLite image", name, image->size());
    return image;
  }
  if (present(db_path)) {
    log()->info("Loading DB '{}' from plaintext working file ({} bytes)", name, size_of(db_path));
    return file_image(db_path);
  }
  log()->info("DB '{}' is new — no .enc or working file yet", name);
  return std::nullopt;
}

void unlock_active(std::optional<Bytes> decrypted) {
  std::lock_guard lock(DB_LOCK());
  close_mem();
  forget_file_snapshot();
  set_db_mode(DbMode::none);
  const Json company = get_active_company();
  const fs::path db_path = db_path_for(company);
  const std::string name = db_path.filename().string();
  log()->info("Unlocking database '{}' (company: {})", name, company.value("name", "?"));
  if (!acquire_db_lock(db_path)) {
    log()->error("Database '{}' is already locked by another running instance (lock file: {}) — unlock refused",
                 name, lock_path(db_path).string());
    throw DatabaseLockedError();
  }
  remove_stale_temps(db_path);
  set_working_db_path(db_path);
  const bool has_enc = present(enc_path(db_path));
  // Whether a plaintext `<db>` may be deleted if this unlock fails: only when
  // its content is also in `<db>.enc` (or superseded by a healthy newer one).
  bool plaintext_disposable = false;
  try {
    std::optional<Bytes> image = has_enc && decrypted ? std::move(decrypted) : load_active_bytes(db_path);
    decrypted.reset();
    // Without `<db>.enc` the image was read from the plaintext file itself.
    bool image_is_working_file = !has_enc;
    if (image && has_enc && newer_working_file(db_path)) {
      if (std::optional<Bytes> adopted = adopt_working_file(db_path)) {
        image = std::move(adopted);
        image_is_working_file = true;
      }
    }
    // An adopted working file was checked before it was taken.
    const bool checked = !image || (has_enc && image_is_working_file);

    const auto size = static_cast<std::int64_t>(image ? image->size() : 0);
    const DbMode mode = serialize_ok() && size <= mem_limit_bytes() ? DbMode::memory : DbMode::file;
    log()->info("Opening '{}' in {} mode (serialize_ok={}, image={} bytes, mem_limit={} bytes)", name,
                to_string(mode), serialize_ok(), size, mem_limit_bytes());
    const SchemaSetup setup = schema_setup(company, db_path);
    if (mode == DbMode::memory) {
      // Checked in the connection it is loaded into: the check needs no copy of its own.
      auto conn = new_mem_conn(image ? std::optional<ByteView>(*image) : std::nullopt);
      if (!checked) check_health(db_path, sqlite_integrity(*conn), image->size());
      // `<db>.enc` is now healthy and at least as new as any plaintext beside it.
      plaintext_disposable = has_enc;
      open_in_memory(db_path, std::move(conn), std::move(image), has_enc, setup);
    } else {
      if (!checked) check_health(db_path, sqlite_integrity_bytes(*image), image->size());
      plaintext_disposable = has_enc;
      if (image && !image_is_working_file) {
        if (present(db_path)) {
          log()->warn("Ignoring stale working file '{}' ({} bytes) — using the encrypted copy", name,
                      size_of(db_path));
        }
        write_synced(db_path, std::string_view(reinterpret_cast<const char*>(image->data()), image->size()));
      }
      open_as_file(db_path, image, has_enc, setup);
    }
  } catch (const std::exception& error) {
    log()->error("Unlock failed for '{}' — rolling back partial state\n{}: {}", name, error_name(error),
                 error.what());
    close_mem();
    set_db_mode(DbMode::none);
    if (present(enc_path(db_path)) && present(db_path)) {
      std::error_code ec;
      if (!plaintext_disposable) {
        log()->critical("Kept the plaintext working file '{}' after a failed unlock: it may hold the only readable "
                        "copy of recent changes. Remove it once the books open again.",
                        db_path.string());
      } else if (!fs::remove(db_path, ec) || present(db_path)) {
        log()->critical("SECURITY: decrypted '{}' left on disk after a failed unlock — remove it manually.",
                        db_path.string());
      }
    }
    release_db_lock(db_path);
    throw;
  }
}

}  // namespace quilby
