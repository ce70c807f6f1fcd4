#pragma once
// Reading a JSON request body at the edge of a ledger handler. A missing or
// malformed body counts as an empty object; JSON that is not an object is refused.

#include "base/json.h"
#include "shell/http.h"

namespace quilby {

// The body as an object; 400 "Invalid request body (expected a JSON object)." otherwise.
Json object_body(const Request& request);

}  // namespace quilby
