#pragma once
// The HTTP routes of the e-mail settings: reading and saving them (never the
// password) and sending a test message. Register once at start-up, before serving.

#include <cstdint>
#include <string>

#include "base/json.h"
#include "shell/router.h"

namespace quilby {

void register_email_routes(Router& router);

// The JSON body of a request; a missing or malformed one is {}, other JSON refused.
Json email_body(const Request& request);

// The text member `key` of a body, trimmed; absent or null gives "".
std::string email_body_text(const Json& body, const char* key);

// After a message went out: takes the database lock for the rest of the
// request and writes the audit row of the send.
void record_sent_email(std::int64_t entity_id, const std::string& summary, const Json& detail = Json());

}  // namespace quilby
