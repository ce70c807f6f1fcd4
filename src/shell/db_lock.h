// The process-wide re-entrant lock over the working database and its life
// cycle: every get_db use, every writing request from its first pipeline step
// to its last, and unlock, lock, persist, restore, reset and password change.
#pragma once

#include <mutex>

namespace quilby {

std::recursive_mutex& DB_LOCK();

}  // namespace quilby
