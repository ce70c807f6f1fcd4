// Reading a request body as JSON in time linear in its length and with a
// bounded nesting depth, so that no body can exhaust the stack or hold a
// worker (or the database lock) for long. Pure functions, safe from any thread.
#pragma once

#include <optional>
#include <string_view>

#include "base/json.h"

namespace quilby {

inline constexpr std::size_t MAX_JSON_DEPTH = 64;
inline constexpr const char* TOO_DEEP_MESSAGE = "The request body is nested too deeply (limit 64 levels).";

// The document, or nullopt when the text is not valid JSON. Arrays and objects
// nested deeper than MAX_JSON_DEPTH are refused (400 Refusal) before anything
// deeper is built. A repeated member keeps its first place and its last value.
std::optional<Json> parse_body_json(std::string_view text);

}  // namespace quilby
