#include "vault/unlock.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <future>

#include "books/dates.h"
#include "books/schema.h"
#include "shell/db_lock.h"
#include "shell/log.h"
#include "vault/active_company.h"
#include "vault/background_check.h"
#include "vault/background_flush.h"
#include "vault/check_record.h"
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

// Whether the working file still begins with the very header of `image`:
// then it was written from that image and SQLite has not committed to it
// since (every commit that writes a page changes the change counter), so it
// holds nothing the image does not, even if a crash cut it short.
bool written_from(const fs::path& db_path, ByteView image) {
  constexpr std::size_t HEADER = 100;
  if (image.size() < HEADER) return false;
  try {
    std::array<std::uint8_t, HEADER> header{};
    return ReadOnlyFile(db_path).read_at(0, header) == HEADER && std::equal(header.begin(), header.end(), image.begin());
  } catch (const std::exception&) {
    return false;
  }
}

// A working file left by an earlier file-mode session that is at least as new
// as the encrypted copy, whose content `image` is: it may hold changes the
// container does not.
bool newer_working_file(const fs::path& db_path, ByteView image) {
  std::error_code ec;
  if (size_of(db_path) == 0) return false;
  const auto working_time = fs::last_write_time(db_path, ec);
  if (ec) return false;
  const auto enc_time = fs::last_write_time(enc_path(db_path), ec);
  return !ec && working_time >= enc_time && !written_from(db_path, image);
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

// Whether `container` passed the health check before (said in the log).
bool passed_before(const fs::path& db_path, const std::optional<ContainerId>& container, std::size_t size) {
  if (!container || !check_on_record(db_path, *container, db_key())) return false;
  log()->info("Integrity check OK for '{}' ({} bytes) — this exact encrypted file passed it before",
              db_path.filename().string(), size);
  return true;
}

// Refuses a failed `health`; a pass of the image of `container` (when it
// came from one) is recorded for the next unlock.
void accept_health(const fs::path& db_path, const std::string& health, const std::optional<ContainerId>& container,
                   std::size_t size) {
  check_health(db_path, health, size);
  if (container) record_check(db_path, *container, db_key());
}

// The health check (`run_check`) of the image of `container`, unless that
// exact container passed it before.
void verify_health(const fs::path& db_path, const std::function<std::string()>& run_check,
                   const std::optional<ContainerId>& container, std::size_t size) {
  if (!passed_before(db_path, container, size)) accept_health(db_path, run_check(), container, size);
}

CompanyImage image_of(ContainerFile opened) {
  const ContainerId id = opened.id();
  return CompanyImage{std::move(opened.body), id};
}

// `conn` holds the image just loaded; `image_on_disk`: it is what `<db>.enc`
// holds, so that books init_db leaves unchanged need no snapshot.
void open_in_memory(const fs::path& db_path, std::unique_ptr<SQLite::Database> conn, bool image_on_disk,
                    const SchemaSetup& setup) {
  if (image_on_disk) {
    if (const std::optional<ByteView> loaded = live_image(*conn)) mark_file_snapshot(db_path, *loaded);
  }
  init_db(*conn, setup);
  const std::optional<ByteView> live = live_image(*conn);
  const bool unchanged = image_on_disk && live && image_matches_snapshot(db_path, *live);
  set_mem_conn(std::move(conn));
  set_db_mode(DbMode::memory);
  if (!unchanged) persist_active();
  std::error_code ec;
  fs::remove(db_path, ec);
}

// Writes the image to the working file and frees it. Unless `checked`, the
// image is checked in place while it is written, or (the working file itself)
// once it is opened: no second copy in memory either way.
void open_as_file(const fs::path& db_path, std::optional<CompanyImage> image, bool image_is_working_file,
                  bool image_on_disk, bool checked, const SchemaSetup& setup) {
  if (image && !image_is_working_file) {
    if (present(db_path)) {
      log()->warn("Ignoring stale working file '{}' ({} bytes) — using the encrypted copy",
                  db_path.filename().string(), size_of(db_path));
    }
    const bool check_while_writing = !checked && !passed_before(db_path, image->container, image->bytes.size());
    std::future<std::string> health;
    if (check_while_writing) {
      health = std::async(std::launch::async, [view = image->bytes.view()] { return sqlite_integrity_bytes(view); });
    }
    // Not forced to storage: `<db>.enc` is the durable copy, a commit forces
    // the whole file, and a copy cut short by a crash is never taken for
    // newer data (written_from). Its pages start for the disk at once, so
    // that the first commit does not wait for all of them.
    write_file_bytes(db_path, image->bytes.view());
    flush_in_background(db_path);
    if (check_while_writing) accept_health(db_path, health.get(), image->container, image->bytes.size());
    checked = true;
  }
  if (image && image_on_disk) mark_file_snapshot(db_path, image->bytes.view());
  const std::size_t size = image ? image->bytes.size() : 0;
  const std::optional<ContainerId> container = image ? image->container : std::nullopt;
  image.reset();
  {
    auto conn = open_db_file(db_path, true);
    if (!checked) verify_health(db_path, [&] { return sqlite_integrity(*conn); }, container, size);
    init_db(*conn, setup);
  }
  set_db_mode(DbMode::file);
  if (!file_matches_snapshot(db_path)) persist_active();
}

}  // namespace

void install_backup_maker(BackupMaker maker) { backup_maker() = std::move(maker); }

std::optional<fs::path> make_backup(const fs::path& db_path, const std::string& tag, const ReadOnlyFile* source) {
  if (!backup_maker()) return std::nullopt;
  return backup_maker()(db_path, tag, source);
}

std::optional<CompanyImage> load_active_bytes(const fs::path& db_path) {
  const std::string name = db_path.filename().string();
  const fs::path enc = enc_path(db_path);
  if (present(enc)) {
    std::optional<ContainerFile> file = read_container_file(enc);
    const std::uintmax_t size = file ? file->id().size : size_of(enc);
    log()->info("Reading encrypted DB '{}' (.enc = {} bytes)", name, size);
    if (!file || !open_container_file(*file, db_key())) {
      const DecryptFailed error;
      log()->error("DECRYPT FAILED for '{}' (.enc = {} bytes): {}: {} — likely wrong password or a "
                   "corrupted/truncated .enc file",
                   name, size, error_name(error), error.what());
      throw error;
    }
    log()->info("Decrypted DB '{}' -> {} bytes of SQLite image", name, file->body.size());
    return image_of(std::move(*file));
  }
  if (present(db_path)) {
    log()->info("Loading DB '{}' from plaintext working file ({} bytes)", name, size_of(db_path));
    return CompanyImage{SqliteBuffer::copy_of(file_image(db_path)), std::nullopt};
  }
  log()->info("DB '{}' is new — no .enc or working file yet", name);
  return std::nullopt;
}

void unlock_active(std::optional<ContainerFile> opened) {
  std::lock_guard lock(DB_LOCK());
  // This unlock checks and records itself.
  stop_background_checks();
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
    std::optional<CompanyImage> image =
        has_enc && opened ? std::optional<CompanyImage>(image_of(std::move(*opened))) : load_active_bytes(db_path);
    opened.reset();
    // Without `<db>.enc` the image was read from the plaintext file itself.
    bool image_is_working_file = !has_enc;
    if (image && has_enc && newer_working_file(db_path, image->bytes.view())) {
      if (std::optional<Bytes> adopted = adopt_working_file(db_path)) {
        image = CompanyImage{SqliteBuffer::copy_of(*adopted), std::nullopt};
        image_is_working_file = true;
      }
    }
    // An adopted working file was checked before it was taken.
    const bool checked = !image || (has_enc && image_is_working_file);
    // Stored encrypted: `<db>.enc` holds the image (an adopted one was stored at once).
    const bool image_on_disk = image && has_enc;

    const auto size = static_cast<std::int64_t>(image ? image->bytes.size() : 0);
    const DbMode mode = serialize_ok() && size <= mem_limit_bytes() ? DbMode::memory : DbMode::file;
    log()->info("Opening '{}' in {} mode (serialize_ok={}, image={} bytes, mem_limit={} bytes)", name,
                to_string(mode), serialize_ok(), size, mem_limit_bytes());
    SchemaSetup setup = schema_setup(company, db_path);
    // The check of a snapshot found the running totals out of step in some month.
    setup.compare_totals_by_month = totals_marked_out_of_step(db_path);
    if (mode == DbMode::memory) {
      const std::optional<ContainerId> container = image ? image->container : std::nullopt;
      // The connection takes the image over: no copy of it stays beside the books.
      auto conn = new_mem_conn(image ? std::move(image->bytes) : SqliteBuffer(0));
      image.reset();
      if (!checked) {
        verify_health(db_path, [&] { return sqlite_integrity(*conn); }, container, static_cast<std::size_t>(size));
      }
      // `<db>.enc` is now healthy and at least as new as any plaintext beside it.
      plaintext_disposable = has_enc;
      open_in_memory(db_path, std::move(conn), image_on_disk, setup);
    } else {
      // A stale working file may be the only readable copy left should
      // `<db>.enc` prove damaged, so the image is checked before it replaces
      // that file; otherwise the working file itself is checked once written.
      const bool replaces_stale = image && !image_is_working_file && present(db_path);
      if (!checked && replaces_stale) {
        verify_health(db_path, [&] { return sqlite_integrity_bytes(image->bytes.view()); }, image->container,
                      image->bytes.size());
      }
      // A working file written from `<db>.enc` holds nothing the encrypted copy does not.
      plaintext_disposable = has_enc;
      open_as_file(db_path, std::move(image), image_is_working_file, image_on_disk, checked || replaces_stale, setup);
    }
    if (setup.compare_totals_by_month) clear_totals_mark(db_path);
  } catch (const std::exception& error) {
    log()->error("Unlock failed for '{}' — rolling back partial state\n{}: {}", name, error_name(error),
                 error.what());
    stop_background_checks();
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
