#pragma once
// Reading the loosely typed fields of payee and property bodies into native
// values: trimmed text and whole numbers written as numbers or as text.
// Pure functions, safe from any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/json.h"

namespace quilby {

// Strips ASCII white space at both ends.
std::string trimmed(std::string_view text);

// Digits with an optional sign, blanks around allowed ("12", " -3 ");
// nullopt for anything else, including decimals and values beyond 64 bits.
std::optional<std::int64_t> parse_whole_number(std::string_view text);

// A JSON integer, a float without a fractional part, or a text that
// parse_whole_number reads; nullopt for anything else (booleans included).
std::optional<std::int64_t> whole_number(const Json& value);

}  // namespace quilby
