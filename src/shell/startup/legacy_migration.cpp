/*
 * Copies data files from an older folder into the data directory in three passes: the registry
 * files, the encrypted databases, then their backup folders. The helpers use the throwing
 * filesystem calls, so an error in any pass leaves through the one catch in migrate_legacy_data.
 */
#include "shell/startup/legacy_migration.h"

#include <array>
#include <string_view>
#include <system_error>

#include "shell/startup/data_dir.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 3> REGISTRY_FILES = {"companies.json", "active_company.txt", "auth.json"};

// Makes paths comparable as text: /a/./b and /a/b/../b both become /a/b. Symbolic links are not
// resolved.
fs::path normalized(const fs::path& path) {
  std::error_code ec;
  auto absolute = fs::absolute(path, ec);
  return (ec ? path : absolute).lexically_normal();
}

// Looks at the last path component only. A name ending in ".db.enc.backups" does not end in
// ".db.enc", so the two tests never match the same entry.
bool ends_with(const fs::path& path, std::string_view suffix) { return path.filename().string().ends_with(suffix); }

// Copies one file with its modification time; an existing target is kept.
void copy_keeping_time(const fs::path& from, const fs::path& to) {
  if (fs::exists(to)) return;
  fs::copy_file(from, to);
  // The copy gets a new time when it is written, so the old one is set afterwards.
  fs::last_write_time(to, fs::last_write_time(from));
}

// The iterator gives a folder before its contents, so the target folder exists when its files are
// copied. Entries that are neither folders nor regular files are left out.
void copy_tree_keeping_times(const fs::path& from, const fs::path& to) {
  fs::create_directory(to);
  for (const auto& entry : fs::recursive_directory_iterator(from)) {
    const auto target = to / fs::relative(entry.path(), from);
    if (entry.is_directory()) {
      fs::create_directory(target);
    } else if (entry.is_regular_file()) {
      copy_keeping_time(entry.path(), target);
    }
  }
  // Set last, because adding entries changes the folder's own time.
  fs::last_write_time(to, fs::last_write_time(from));
}

}  // namespace

void migrate_legacy_data(const fs::path& base_dir, const fs::path& legacy_dir) {
  try {
    if (normalized(base_dir) == normalized(legacy_dir)) return;
    if (fs::exists(base_dir / "companies.json") || !fs::exists(legacy_dir / "companies.json")) return;
    for (auto name : REGISTRY_FILES) {
      // The test keeps a missing registry file from throwing, which would end the whole copy.
      if (fs::is_regular_file(legacy_dir / name)) copy_keeping_time(legacy_dir / name, base_dir / name);
    }
    for (const auto& entry : fs::directory_iterator(legacy_dir)) {
      if (entry.is_regular_file() && ends_with(entry.path(), ".db.enc")) {
        copy_keeping_time(entry.path(), base_dir / entry.path().filename());
      }
    }
    for (const auto& entry : fs::directory_iterator(legacy_dir)) {
      const auto target = base_dir / entry.path().filename();
      // A backup folder already in the target is left as it is, not merged.
      if (entry.is_directory() && ends_with(entry.path(), ".db.enc.backups") && !fs::exists(target)) {
        copy_tree_keeping_times(entry.path(), target);
      }
    }
  } catch (const std::exception&) {
    // Best effort: what was copied stays, and start-up goes on.
  }
}

void migrate_legacy_data(const fs::path& base_dir) {
  const auto build = this_build();
  if (build.packaged) migrate_legacy_data(base_dir, build.program_dir);
}

}  // namespace quilby
