// Calendar dates as canonical ISO text (YYYY-MM-DD) and UTC timestamps
// (YYYY-MM-DD HH:MM:SS). Pure functions, safe from any thread.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace quilby {

// Reads 2026-01-15, 20260115, 2026-W03-4 or 2026W034 into "2026-01-15".
// Anything else, including surrounding blanks and impossible days, gives nullopt.
std::optional<std::string> parse_iso_date(std::string_view text);

// Today's date on the user's own calendar (local time).
std::string today_iso();

// The calendar year of today_iso().
int current_year();

// `when` on the user's own clock, written with strftime's `format`.
std::string local_time_text(std::time_t when, const char* format);

// The current moment in UTC, as SQLite's datetime('now') writes it.
std::string utc_timestamp();

}  // namespace quilby
