// Reading one date or amount cell of a mapped CSV, with the reason when it
// cannot be read. Pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "books/money.h"

namespace quilby {

// ISO date from `text` in the order 'ymd', 'dmy' or (anything else) month-day-year;
// a time after a blank or "T" is dropped. Throws Refusal(400) with the reason
// ("blank date", "unreadable date '...'", "no such date '...' — check the date format").
std::string parse_csv_date(std::string_view text, std::string_view order);

// Signed cents, nullopt for a blank cell; parentheses or a trailing "-" mean
// negative; blanks, "$", "£", "€" and commas are ignored. Throws Refusal(400)
// "unreadable amount '...'" for anything else.
std::optional<Cents> parse_csv_amount(std::string_view text);

}  // namespace quilby
