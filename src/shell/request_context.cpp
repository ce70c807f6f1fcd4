/*
 * Tracks the context each thread is serving and whether its session needs a new cookie.
 */
#include "shell/request_context.h"

namespace quilby {

namespace {
thread_local RequestContext* current = nullptr;
}

void Session::bind(const std::string& company_id, std::int64_t generation) {
  active_id = company_id;
  unlock_gen = generation;
  changed = true;
}

void Session::clear() {
  // Clearing an already empty session is not a change.
  if (active_id || unlock_gen) changed = true;
  active_id.reset();
  unlock_gen.reset();
}

RequestContext* current_request() { return current; }

RequestScope::RequestScope(RequestContext& context) : previous_(current) { current = &context; }

// Restoring the previous pointer lets scopes nest.
RequestScope::~RequestScope() { current = previous_; }

}  // namespace quilby
