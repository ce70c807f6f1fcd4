#pragma once
// Reading the body of a finish request into native values. Pure, safe from any thread.

#include "base/json.h"
#include "reconcile/reconciliations.h"

namespace quilby {

// 400 "Invalid reconciliation request: {reason}" for a missing key, a value of
// the wrong type or an unreadable value.
FinishInput read_finish_body(const Json& body);

}  // namespace quilby
