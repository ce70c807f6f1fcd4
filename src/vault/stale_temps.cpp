#include "vault/stale_temps.h"

#include <mutex>
#include <string>
#include <vector>

#include "shell/db_lock.h"
#include "shell/log.h"
#include "vault/backups.h"
#include "vault/container.h"
#include "vault/db_lock_file.h"
#include "vault/registry.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;

// Files of `folder` whose names start with `prefix` and end with `suffix`.
std::vector<fs::path> matching(const fs::path& folder, const std::string& prefix, const std::string& suffix) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() >= prefix.size() + suffix.size() && name.starts_with(prefix) && name.ends_with(suffix) &&
        it->is_regular_file(ec)) {
      found.push_back(it->path());
    }
  }
  return found;
}

}  // namespace

void remove_stale_temps(const fs::path& db_path) {
  const fs::path folder = db_path.has_parent_path() ? db_path.parent_path() : fs::path(".");
  const std::string enc_name = enc_path(db_path).filename().string();
  std::vector<fs::path> stale = matching(folder, enc_name + ".", ".tmp");
  for (const fs::path& file : matching(folder, db_path.filename().string() + ".emergency.db", ".tmp")) {
    stale.push_back(file);
  }
  // A plaintext copy a request took of its working file lives only as long
  // as that request; it names no company, so only while no other copy works here.
  if (!folder_held_elsewhere(folder)) {
    for (const fs::path& file : matching(folder, "preimage.", ".db")) stale.push_back(file);
  }
  const std::unique_lock turn = try_backup_turn();
  if (turn.owns_lock()) {
    for (const fs::path& file : matching(backup_folder(db_path), "", ".enc.tmp")) stale.push_back(file);
  }
  for (const fs::path& file : stale) {
    std::error_code ec;
    if (fs::remove(file, ec)) log()->warn("Removed '{}', left by an interrupted write", file.string());
  }
}

void remove_stale_temps_of_closed_companies() {
  std::lock_guard lock(DB_LOCK());
  try {
    for (const Json& company : load_companies()) {
      const fs::path db_path = db_path_for(company);
      try {
        if (!acquire_db_lock(db_path)) continue;  // open in a running copy
      } catch (const std::exception&) {
        continue;
      }
      remove_stale_temps(db_path);
      release_db_lock(db_path);
    }
  } catch (const std::exception& error) {
    log()->warn("Could not look for files left by interrupted writes: {}", error.what());
  }
}

}  // namespace quilby
