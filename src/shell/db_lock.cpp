/*
 * Builds the mutex on first use, so static initialisation order does not matter.
 */
#include "shell/db_lock.h"

namespace quilby {

std::recursive_mutex& DB_LOCK() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace quilby
