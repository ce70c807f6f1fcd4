/*
 * Runs SQLite's integrity check on the working database before a lock and records a pass for the
 * container on disk. The container's identity is read before the check and again after it, so that
 * a result is not recorded for a file written in between.
 */
#include "vault/snapshot_check.h"

#include <optional>
#include <string>

#include "shell/log.h"
#include "vault/check_record.h"
#include "vault/container.h"
#include "vault/container_file.h"
#include "vault/file_bytes.h"
#include "vault/health_check.h"
#include "vault/persist.h"
#include "vault/working_db.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;

// The container `<db>.enc` holds, read from the file that the path names now.
std::optional<ContainerId> current_container(const fs::path& db_path) {
  const fs::path enc = enc_path(db_path);
  const ReadOnlyFile file(enc);
  std::optional<ContainerId> id = container_id_of(file);
  // The path may name a new file by now, while `file` still reads the old one; an identity that
  // differs yields nothing.
  if (identity_of(enc) != file.identity()) return std::nullopt;
  return id;
}

std::string check_working_database(const fs::path& db_path) {
  // Memory mode checks the live connection itself; file mode opens a separate one, closed on
  // return.
  if (db_mode() == DbMode::memory) return sqlite_integrity(mem_conn());
  auto conn = open_db_file(db_path, false);
  return sqlite_integrity(*conn);
}

}  // namespace

void check_snapshot_before_lock(const fs::path& db_path) noexcept {
  const std::string name = db_path.filename().string();
  try {
    if (!company_unlocked() || !snapshot_current()) return;
    const std::optional<ContainerId> container = current_container(db_path);
    // A container that already has a record skips the costly check.
    if (!container || check_on_record(db_path, *container, db_key())) return;
    const std::string health = check_working_database(db_path);
    if (health != "ok") {
      log()->error("Integrity check of '{}' failed before lock: {} — the next unlock checks it again", name, health);
      return;
    }
    // Still the file whose container was read: nothing wrote it meanwhile.
    if (snapshot_current() && current_container(db_path) == container) {
      record_check(db_path, *container, db_key());
      log()->info("Integrity check OK for '{}' before lock — recorded for the next unlock", name);
    }
  } catch (const std::exception& error) {
    log()->warn("Could not check '{}' before lock: {} — the next unlock checks it", name, error.what());
  }
}

}  // namespace quilby
