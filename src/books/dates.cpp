/*
 * Turns four ISO spellings into one canonical text and formats the current moment. parse_iso_date
 * chooses the form by length and by where a W stands; calendar_date or week_date then checks the
 * separators, reads the digits and lets the date library reject impossible days, and both finish
 * in canonical. today_iso and current_year go through local_time_text and so follow the local time
 * zone, while utc_timestamp does not.
 */
#include "books/dates.h"

#include <chrono>
#include <ctime>
#include <date/date.h>
#include <date/iso_week.h>

namespace quilby {
namespace {

// Reads exactly `count` digits at `pos`; nullopt when any is not a digit.
std::optional<int> digits_at(std::string_view s, std::size_t pos, std::size_t count) {
  if (pos + count > s.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    value = value * 10 + (s[i] - '0');
  }
  return value;
}

// Written digit by digit: a stream and its locale cost more than the check
// itself, and every posted entry passes through here.
std::string canonical(const date::year_month_day& ymd) {
  const int y = static_cast<int>(ymd.year());
  const unsigned m = static_cast<unsigned>(ymd.month());
  const unsigned d = static_cast<unsigned>(ymd.day());
  // The digit writer below has room for four year digits only. A week date can pass them:
  // 9999-W52-6 falls on 1 January 10000.
  if (y < 0 || y > 9999) return date::format("%Y-%m-%d", ymd);
  std::string out = "0000-00-00";
  // Fills the year from its last digit to its first, so year 812 becomes 0812.
  for (int i = 3, rest = y; i >= 0; --i, rest /= 10) out[i] = static_cast<char>('0' + rest % 10);
  out[5] = static_cast<char>('0' + m / 10);
  out[6] = static_cast<char>('0' + m % 10);
  out[8] = static_cast<char>('0' + d / 10);
  out[9] = static_cast<char>('0' + d % 10);
  return out;
}

std::optional<std::string> calendar_date(std::string_view s, bool extended) {
  const std::size_t month_at = extended ? 5 : 4;
  const std::size_t day_at = extended ? 8 : 6;
  // Indexing s[4] and s[7] relies on parse_iso_date having checked the length first.
  if (extended && (s[4] != '-' || s[7] != '-')) return std::nullopt;
  const auto y = digits_at(s, 0, 4);
  const auto m = digits_at(s, month_at, 2);
  const auto d = digits_at(s, day_at, 2);
  // The library accepts a year 0, so it is refused here.
  if (!y || !m || !d || *y == 0) return std::nullopt;
  const date::year_month_day ymd{date::year{*y}, date::month(static_cast<unsigned>(*m)),
                                 date::day(static_cast<unsigned>(*d))};
  if (!ymd.ok()) return std::nullopt;
  return canonical(ymd);
}

std::optional<std::string> week_date(std::string_view s, bool extended) {
  const std::size_t week_at = extended ? 6 : 5;
  const std::size_t day_at = extended ? 9 : 7;
  if (s[4] != (extended ? '-' : 'W') || (extended && (s[5] != 'W' || s[8] != '-')))
    return std::nullopt;
  const auto y = digits_at(s, 0, 4);
  const auto w = digits_at(s, week_at, 2);
  const auto d = digits_at(s, day_at, 1);
  if (!y || !w || !d || *y == 0) return std::nullopt;
  const iso_week::year_weeknum_weekday ywd{iso_week::year{*y},
                                           iso_week::weeknum(static_cast<unsigned>(*w)),
                                           iso_week::weekday(static_cast<unsigned>(*d))};
  if (*d < 1 || *d > 7 || !ywd.ok()) return std::nullopt;
  // An ISO week can reach into the neighbouring calendar year: 2026-W01-1 is 2025-12-29. Going
  // through sys_days gives the real year, month and day.
  return canonical(date::year_month_day{date::sys_days{ywd}});
}

}  // namespace

std::optional<std::string> parse_iso_date(std::string_view text) {
  switch (text.size()) {
    case 10:
      return text[5] == 'W' ? week_date(text, true) : calendar_date(text, true);
    case 8:
      return text[4] == 'W' ? week_date(text, false) : calendar_date(text, false);
    default:
      return std::nullopt;
  }
}

std::string today_iso() { return local_time_text(std::time(nullptr), "%Y-%m-%d"); }

int current_year() { return std::stoi(today_iso().substr(0, 4)); }

std::string local_time_text(std::time_t when, const char* format) {
  std::tm local{};
  localtime_r(&when, &local);
  char buffer[64];
  // strftime returns the length written, or 0 when the result does not fit the buffer, which gives
  // an empty string.
  return std::string(buffer, std::strftime(buffer, sizeof buffer, format, &local));
}

std::string utc_timestamp() {
  // Without the floor to whole seconds, %S would also print the clock's fraction.
  const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  return date::format("%Y-%m-%d %H:%M:%S", now);
}

}  // namespace quilby
