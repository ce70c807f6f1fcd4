// The fixed steps every request passes: the database lock for a request that
// may write, the host and origin check, the unlock gate, the handler, the
// error table, persist, the security and no-cache headers, the session
// cookie, and the clean-up. Free of the HTTP library so tests can drive it.
#pragma once

#include <optional>
#include <set>
#include <string>

#include "shell/http.h"
#include "shell/router.h"

namespace quilby {

inline constexpr std::size_t MAX_BODY_BYTES = 33'554'432;
inline constexpr const char* TOO_LARGE_MESSAGE = "File or request too large (limit 32 MB).";
inline constexpr const char* INTERNAL_ERROR_MESSAGE = "An internal error occurred. See quilby.log for details.";

// Endpoints that pass the unlock gate without an unlocked company.
const std::set<std::string>& PUBLIC_ENDPOINTS();

// The 409 sentence for a write into the closed period, naming the closing date.
std::string closed_books_message();

bool request_may_write(const std::string& method, const std::string& endpoint);

// For an endpoint that reads its upload before it touches the books (it is
// not taken as writing at the start): from this call on the request holds
// the database lock and is a writing one, so what it writes is saved or
// undone after the handler like any other write.
void begin_writing_part();

// The plain-text refusal of a foreign Host or Origin, "" when the request may pass.
std::string cross_origin_refusal(const Request& request);

// The answer that refuses a request on its head alone (a foreign host or
// origin, the unlock gate), so that its body need not be read; nothing when
// the request may go on.
std::optional<Answer> refusal_before_body(const Router& router, Request& head);

// Runs one request through every step. cookie_header is the request's Cookie
// header; the answer carries Set-Cookie when the session changed.
Answer run_pipeline(const Router& router, Request& request);

// The headers every answer carries, errors produced outside the pipeline included.
void apply_standard_headers(Answer& answer, bool help_site);

}  // namespace quilby
