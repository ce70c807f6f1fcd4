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

// Reads [+-]digits[<decimal>digits] where `decimal` is '.' or ',' and the other
// of the two may group the whole part ("1,234.56", "1.234,56", "12,34,567.00");
// a grouping mark must stand between groups of two or three digits with three
// digits last, so "13,20" under '.' is not a number rather than 1320. Blanks
// and apostrophes must have been removed first.
std::optional<Cents> parse_grouped_cents(std::string_view text, char decimal);

// The decimal mark a number's text shows beyond doubt: the later of '.' and ','
// when both appear, the other one when one of them repeats, the one mark when
// it is not followed by exactly three digits or has no digit but 0 before it.
// nullopt for text without either mark and for "1,234" or "1.234", which read
// both ways.
std::optional<char> evident_decimal(std::string_view text);

// Text without blanks and apostrophes (' and U+2019), the marks that group
// digits in some countries and never stand for the decimal point.
std::string without_digit_grouping_blanks(std::string_view text);

}  // namespace quilby::detail
