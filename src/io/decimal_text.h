// Exact reading of decimal text into cents, without binary floating point.
// Pure functions, safe from any thread.
#pragma once

#include <optional>
#include <string_view>

#include "books/money.h"

namespace quilby::detail {

// Reads [+-]digits[.digits] (a fraction alone such as ".5" too) and, with
// `allow_exponent`, a trailing e[+-]digits, surrounding blanks allowed.
// Rounds to cents with ties away from zero. Text that is not such a number, or
// whose magnitude reaches 10^18 cents, gives nullopt.
std::optional<Cents> parse_decimal_cents(std::string_view text, bool allow_exponent);

}  // namespace quilby::detail
