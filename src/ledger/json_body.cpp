/*
 * Gives handlers an object to read; a failed parse is tested first, or it would be refused too.
 */
#include "ledger/json_body.h"

#include "base/refusal.h"

namespace quilby {

Json object_body(const Request& request) {
  const Json& parsed = request.body_json();
  if (parsed.is_discarded()) return Json::object();
  if (!parsed.is_object()) throw bad_request("Invalid request body (expected a JSON object).");
  return parsed;
}

}  // namespace quilby
