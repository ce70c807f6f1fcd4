#pragma once
// Binds a browser session to one unlock of one company: the unlock
// generation, rotated at every unlock, creation and lock, and the check that
// a request still belongs to the company that is open. Check only under DB_LOCK.

#include <cstdint>
#include <mutex>
#include <utility>

#include "base/refusal.h"
#include "shell/db_lock.h"
#include "shell/router.h"

namespace quilby {

inline constexpr const char* STALE_SESSION_MESSAGE =
    "The active database changed while this request was being processed — nothing was written. Refresh "
    "and try again.";

// A request that passed the unlock gate but whose company is no longer the open one.
class StaleSessionError : public Refusal {
 public:
  StaleSessionError() : Refusal(409, STALE_SESSION_MESSAGE) {}
};

// 0 until the first unlock.
std::int64_t unlock_generation();
std::int64_t rotate_unlock_gen();

// Throws StaleSessionError when the current request's session is not bound to
// the current generation and the active company. Does nothing outside a
// request and for the public endpoints.
void check_request_binding();

// For code that changes the whole database without opening it through
// get_db: DB_LOCK for the whole body, the binding check first.
template <class Body>
decltype(auto) run_with_db_binding(Body&& body) {
  std::lock_guard lock(DB_LOCK());
  check_request_binding();
  return std::forward<Body>(body)();
}

// A route handler run that way (restore, reset, password change, import...).
Handler with_db_binding(Handler handler);

}  // namespace quilby
