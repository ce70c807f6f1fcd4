// Reading one date or amount cell of a mapped CSV, with the reason when it
// cannot be read. Pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "books/money.h"

namespace quilby {

// ISO date from `text` in the form `order` names (CSV_DATE_FORMATS): 'ymd',
// 'dmy', 'd-mon-y' (23-Jan-15), 'yyyymmdd' (20200131) or, for anything else,
// month-day-year; a time after the date is dropped. Throws Refusal(400) with
// the reason ("blank date", "unreadable date '...'", "no such date '...' —
// check the date format").
std::string parse_csv_date(std::string_view text, std::string_view order);

// Signed cents, nullopt for a blank cell; parentheses or a trailing "-" mean
// negative; blanks, apostrophes, "$", "£", "€" are ignored. `decimal` ('.' or
// ',') is the decimal mark and the other one may only group thousands, so
// "13,20" under '.' is refused, not read as 1320. Throws Refusal(400)
// "unreadable amount '...'" for anything else.
std::optional<Cents> parse_csv_amount(std::string_view text, char decimal = '.');

}  // namespace quilby
