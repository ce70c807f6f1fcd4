#pragma once
// Reading the loosely typed fields of request bodies into native values:
// optional text fields and whole numbers written as numbers or as text.
// Pure functions, safe from any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"

namespace quilby {

// Digits with an optional sign, blanks around allowed ("12", " -3 ");
// nullopt for anything else, including decimals and values beyond 64 bits.
std::optional<std::int64_t> parse_whole_number(std::string_view text);

// A JSON integer, a float without a fractional part, or a text that
// parse_whole_number reads; nullopt for anything else (booleans included).
std::optional<std::int64_t> whole_number(const Json& value);

// A text field of a request body: absent and null read as ''; any other
// non-text value is refused with `wrong_type`.
std::string text_field(const Json& body, const char* key, const char* wrong_type);

}  // namespace quilby
