// Calendar arithmetic for the file parsers: checking a day exists, writing it
// as ISO text, and days counted from an epoch. Pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quilby::detail {

// "YYYY-MM-DD" when the day exists (years 1 to 9999), else nullopt.
std::optional<std::string> iso_date(long long year, long long month, long long day);

// Days since 1970-01-01 of a civil date, and the reverse.
long long days_from_civil(long long year, unsigned month, unsigned day);
std::string iso_from_days(long long days);

// Two-digit years: 00-68 are 2000-2068, 69-99 are 1969-1999.
long long pivot_year(long long two_digit);

// The value of an all-digit text of at most nine digits, else nullopt.
std::optional<long long> small_number(std::string_view text);

}  // namespace quilby::detail
