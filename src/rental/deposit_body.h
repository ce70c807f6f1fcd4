#pragma once
// Reading deposit and movement bodies into native values: the checks that
// need no database, in the order the user meets their sentences. Pure, safe
// from any thread.

#include "base/json.h"
#include "rental/deposit_changes.h"

namespace quilby {

DepositInput read_deposit_body(const Json& body);
DepositEdit read_deposit_edit(const Json& body);
EventInput read_event_body(const Json& body);

}  // namespace quilby
