#pragma once
// `<db>.lock`: marks a company as open in a running copy of the program, so
// two copies never work on the same books. Call under DB_LOCK.

#include <filesystem>
#include <string>

namespace quilby {

// Age after which a lock file whose owner cannot be examined counts as stale.
inline constexpr long long LOCK_TTL_SECONDS = 86'400;

enum class Liveness { alive, dead, unknown };
Liveness pid_alive(long long pid);
const char* to_string(Liveness liveness);

std::filesystem::path lock_path(const std::filesystem::path& db_path);

// True when this process holds the lock file (taken now or already its own);
// reclaims a file whose owner is gone. A live owner is never displaced.
// Throws std::system_error when the file cannot be created for another reason.
bool acquire_db_lock(const std::filesystem::path& db_path);
// Deletes the lock file only when this process owns it; errors are ignored.
void release_db_lock(const std::filesystem::path& db_path);

// Whether another running copy holds a lock file in `folder`: then files
// there that name no company may be in use.
bool folder_held_elsewhere(const std::filesystem::path& folder);

}  // namespace quilby
