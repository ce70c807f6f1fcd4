/*
 * Checks calendar days and converts between dates and day counts, using integer arithmetic alone.
 * The two conversions work on years beginning in March, grouped into 400-year eras of 146097 days,
 * and the way back to a date passes through iso_date, so it shares that function's range of years.
 */
#include "io/date_text.h"

#include <cstdio>

#include "io/text_tools.h"

namespace quilby::detail {
namespace {

bool leap(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

long long days_in_month(long long y, long long m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

}  // namespace

std::optional<std::string> iso_date(long long year, long long month, long long day) {
  // The month is checked before days_in_month is called, which uses it as an array index.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > days_in_month(year, month))
    return std::nullopt;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", static_cast<int>(year), static_cast<int>(month),
                static_cast<int>(day));
  return std::string(buf);
}

// Howard Hinnant's civil-calendar algorithms.
long long days_from_civil(long long y, unsigned m, unsigned d) {
  // January and February count with the year before, which puts the leap day at the end of the
  // year.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the number of days from 0000-03-01 to 1970-01-01.
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

std::string iso_from_days(long long z) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  // Days outside the years 1 to 9999 give an empty text.
  return iso_date(y + (m <= 2), m, d).value_or("");
}

long long pivot_year(long long two_digit) {
  return two_digit <= 68 ? 2000 + two_digit : 1900 + two_digit;
}

std::optional<long long> small_number(std::string_view text) {
  // At most nine digits keeps the sum below from overflowing and the result within a 32-bit int.
  if (!all_digits(text) || text.size() > 9) return std::nullopt;
  long long value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return value;
}

}  // namespace quilby::detail
