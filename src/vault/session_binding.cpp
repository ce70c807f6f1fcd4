/*
 * Holds one process-wide random number for the current unlock and compares it, with the active
 * company, to what a request's session carries.
 */
#include "vault/session_binding.h"

#include <atomic>
#include <cstring>

#include "shell/http.h"
#include "shell/pipeline.h"
#include "shell/request_context.h"
#include "vault/active_company.h"
#include "vault/key.h"

namespace quilby {
namespace {

std::atomic<std::int64_t> current_generation{0};

}  // namespace

std::int64_t unlock_generation() { return current_generation.load(); }

std::int64_t rotate_unlock_gen() {
  std::int64_t next = 0;
  // Positive and never 0, which stands for "no unlock yet"; never the one it replaces.
  while (next <= 0 || next == current_generation.load()) {
    std::uint8_t raw[sizeof next];
    fill_random(raw);
    std::memcpy(&next, raw, sizeof next);
    // Clearing the sign bit leaves 0 to INT64_MAX, so the loop draws again only for 0 or a repeat.
    next &= INT64_MAX;
  }
  current_generation.store(next);
  return next;
}

void check_request_binding() {
  const RequestContext* context = current_request();
  if (!context || !context->request) return;
  if (PUBLIC_ENDPOINTS().count(context->request->endpoint)) return;
  const Session& session = context->session;
  // A session without a company counts as stale too; the test for it must precede the dereference.
  if (session.unlock_gen != unlock_generation() || !session.active_id || *session.active_id != get_active_id()) {
    throw StaleSessionError();
  }
}

Handler with_db_binding(Handler handler) {
  // The handler is moved into the closure because it runs after this function has returned.
  return [handler = std::move(handler)](Request& request) {
    return run_with_db_binding([&] { return handler(request); });
  };
}

}  // namespace quilby
