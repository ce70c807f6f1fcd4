// The browser session as a signed cookie: the members active_id and
// unlock_gen, signed with HMAC-SHA256 under a key drawn at process start, so
// sessions never outlive the process. Thread-safe after init_session_key().
#pragma once

#include <string>

#include "shell/request_context.h"

namespace quilby {

inline constexpr const char* SESSION_COOKIE = "session";

void init_session_key();
std::string encode_session(const Session& session);
// A missing, malformed or wrongly signed cookie gives an empty session.
Session decode_session(const std::string& cookie_value);
// The Set-Cookie header value for a session (an expired cookie when empty).
std::string session_set_cookie(const Session& session);
// The value of one cookie in a Cookie header, "" when absent.
std::string cookie_value(const std::string& cookie_header, const std::string& name);

}  // namespace quilby
