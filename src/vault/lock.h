#pragma once
// The lock sequence: the last snapshot, the plaintext checks and the end of
// every browser session; and the emergency dump when the snapshot cannot be
// written. Takes DB_LOCK.

#include <filesystem>
#include <optional>

namespace quilby {

// True when the open company (if any) was saved and closed; false when it
// had to stay unlocked. Every successful call rotates the unlock generation.
bool lock_all();

// The plaintext file the last lock could not delete.
std::optional<std::filesystem::path> last_lock_error();
void forget_lock_error();

// Closes the working database and forgets mode, key and salt without a
// snapshot (after a failed reset), and ends every browser session.
void clear_unlock_state();

// Deletes `path` when it exists and confirms it is gone; throws otherwise.
void delete_plaintext_or_raise(const std::filesystem::path& path);

// Memory mode only: the in-memory database written to `<db>.emergency.db`.
void emergency_dump(const std::filesystem::path& db_path) noexcept;

}  // namespace quilby
