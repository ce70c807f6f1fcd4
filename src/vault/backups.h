#pragma once
// The rotating backup folder `<db>.enc.backups`: byte-for-byte copies of
// `<db>.enc` taken before every wholesale change, their names and labels,
// and pruning to the newest 15. Make copies under DB_LOCK (the unlock page
// holds it while its own copy runs on a thread of its own).

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <optional>
#include <mutex>
#include <string>

#include "base/json.h"
#include "vault/file_bytes.h"

namespace quilby {

inline constexpr std::size_t BACKUP_KEEP = 15;

// `<db>.enc.backups`: backup_dir creates it when missing, backup_folder only names it.
std::filesystem::path backup_dir(const std::filesystem::path& db_path);
std::filesystem::path backup_folder(const std::filesystem::path& db_path);

// "YYYYMMDD-HHMMSS" in local time, "-" and the tag when there is one, ".enc";
// "-1", "-2"... before ".enc" when that name is taken in `folder`.
std::string backup_file_name(const std::filesystem::path& folder, std::time_t when, const std::string& tag);

// Copies `<db>.enc` (with its modification time) into the backup folder and
// prunes it. Nothing when there is no `<db>.enc`, or when the copy failed
// (logged at ERROR); never throws.
std::optional<std::filesystem::path> backup_enc(const std::filesystem::path& db_path, const std::string& tag = "");
// The same from `<db>.enc` as it was when `source` was opened; safe beside
// another backup of the same company on another thread.
std::optional<std::filesystem::path> backup_enc(const std::filesystem::path& db_path, const std::string& tag,
                                                const ReadOnlyFile& source);

// Backups of this process take turns for a name, the copy and the pruning.
// Clearing what interrupted copies left takes a turn too, so it never removes
// the temporary of a copy under way; not owned while one is.
std::unique_lock<std::mutex> try_backup_turn();

// Keeps only the `keep` most recently modified ".enc" files; failures ignored.
void prune_backups(const std::filesystem::path& folder, std::size_t keep = BACKUP_KEEP);

// For a migration about to rewrite the active company's data: throws
// std::runtime_error "Pre-migration backup ({tag}) could not be created —
// migration aborted." when `<db>.enc` exists and no copy could be made.
void backup_enc_before_migration(const std::string& tag = "pre-cents-migration");

struct BackupMeta {
  std::string when;   // "Jul 17, 2026  11:33 AM"
  std::string label;  // "When you opened it"
};
BackupMeta backup_meta(const std::string& name);

// GET /api/backups: `file`, `when`, `label`, `size_kb` per ".enc" file of the
// company's folder, newest first; an unreadable folder gives an empty array.
Json list_backups(const std::filesystem::path& db_path);

// The name ends in ".enc", in any case: the files the folder's list shows.
bool has_enc_suffix(const std::string& name);

// The backup of that exact name when it is one the list shows (a regular
// ".enc" file of the folder); the name is never joined to a path unchecked.
std::optional<std::filesystem::path> find_backup(const std::filesystem::path& db_path, const std::string& name);

// Copies `from` to `to` with its modification time, through a synced
// temporary file renamed into place. Throws on failure, leaving no partial `to`.
void copy_with_times(const ReadOnlyFile& from, const std::filesystem::path& to);

}  // namespace quilby
