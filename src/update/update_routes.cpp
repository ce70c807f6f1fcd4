/*
 * Maps the HTTP side of the update check onto its functions and answers each successful request
 * with the same status object. The GET either checks at once or lets a stale cache refresh behind
 * the answer. The two POSTs validate a JSON body, record the choice and report the state without
 * starting a refresh.
 */
#include "update/update_routes.h"

#include <string>

#include "base/json_fields.h"
#include "base/text.h"
#include "base/refusal.h"
#include "update/update_check.h"

namespace quilby {

namespace {

Answer get_update_status(Request& request) {
  const std::string force = request.query_value("force").value_or("");
  if (force == "1" || force == "true" || force == "yes") {
    // A forced check runs on the request's own thread, so the answer waits for it and can report
    // its result at once.
    check_for_update(true);
    return Answer::json(update_status(false));
  }
  return Answer::json(update_status(true));
}

Answer post_update_settings(Request& request) {
  const Json body = request.json();
  // A body that is not an object gets the end iterator, so it is refused like a missing key.
  const auto enabled = body.is_object() ? body.find("enabled") : body.end();
  if (enabled == body.end() || !enabled->is_boolean()) throw bad_request("Send {'enabled': true|false}.");
  set_update_check_enabled(enabled->get<bool>());
  return Answer::json(update_status(false));
}

Answer post_update_skip(Request& request) {
  const Json body = request.json();
  std::string version;
  if (const auto it = body.is_object() ? body.find("version") : body.end(); it != body.end() && it->is_string()) {
    version = trimmed(it->get_ref<const std::string&>());
  }
  if (version.empty()) throw bad_request("Send {'version': '1.6.3'}.");
  skip_update_version(version);
  return Answer::json(update_status(false));
}

}  // namespace

void register_update_routes(Router& r) {
  r.get("/api/update-check",            "update_status",   get_update_status,    Access::Public);
  r.post("/api/update-check/settings",  "update_settings", post_update_settings, Access::Public);
  r.post("/api/update-check/skip",      "update_skip",     post_update_skip,     Access::Public);
}

}  // namespace quilby
