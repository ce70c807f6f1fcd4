#pragma once
// The encrypted snapshot of the unlocked company, written after every
// writing request before its answer is sent. Takes DB_LOCK, then the persist
// lock; safe from any thread.

#include <mutex>
#include <optional>

#include "shell/http.h"
#include "shell/request_context.h"

namespace quilby {

inline constexpr const char* ROLLED_BACK_MESSAGE =
    "Your change could not be saved to the encrypted database file and has been rolled back — nothing was "
    "recorded. Free up disk space or fix file permissions, then retry the edit. ";
inline constexpr const char* ROLLBACK_FAILED_MESSAGE =
    "Your change could NOT be saved to the encrypted database file, and rolling it back also failed. Do NOT "
    "retry blindly (that may duplicate the entry) — check the transaction list after fixing disk space or "
    "permissions. ";

std::recursive_mutex& PERSIST_LOCK();

// Writes `<db>.enc` from the working database, verified before it replaces
// the old file. Does nothing while locked; throws on failure.
void persist_active();
// Whether `<db>.enc` already holds exactly the working database: known from
// the change counter of the image as loaded at unlock or the kept copy of the
// last snapshot (memory mode), or the working file's change counter (file
// mode), never guessed. False while locked.
bool snapshot_current();

// The response step of a writing request that used the database: a success
// is persisted, a failure (status 400 and above) has its changes undone.
// Answers the 500 that replaces the handler's when the snapshot failed.
std::optional<Answer> persist_after_request(RequestContext& context, const Answer& answer);

}  // namespace quilby
