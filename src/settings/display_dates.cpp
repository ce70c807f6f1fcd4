/*
 * Shows stored ISO dates in the company's chosen format and looks up which format that is.
 * format_iso splits the date into numbers, checks their ranges and joins them again with padding,
 * without touching a database. active_date_format borrows the active database for date_format_of,
 * which accepts a stored format only when is_date_format knows it.
 */
#include "settings/display_dates.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include "vault/get_db.h"

namespace quilby {
namespace {

// A part of the date: ASCII digits only, short enough to fit (at most 10 characters are looked at).
std::optional<long> whole_number(std::string_view part) {
  // An empty part must fail here; otherwise "-05-12" would pass as a date in year 0.
  if (part.empty()) return std::nullopt;
  long value = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

struct DayParts {
  long year;
  long month;
  long day;
};

std::optional<DayParts> split_date(std::string_view head) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t dash = head.find('-', start);
    // A dash at the end leaves an empty last part, so "2024-05-" has three parts and fails in
    // whole_number.
    parts.push_back(head.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start));
    if (dash == std::string_view::npos) break;
    start = dash + 1;
  }
  if (parts.size() != 3) return std::nullopt;
  const auto year = whole_number(parts[0]);
  const auto month = whole_number(parts[1]);
  const auto day = whole_number(parts[2]);
  // The month range also guards the index into MONTHS in format_iso. The day limit is the same for
  // each month.
  if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
  return DayParts{*year, *month, *day};
}

// Fills up but never cuts: 7 at width 2 becomes "07", and 2024 stays "2024".
std::string padded(long number, std::size_t width) {
  std::string digits = std::to_string(number);
  return digits.size() < width ? std::string(width - digits.size(), '0') + digits : digits;
}

}  // namespace

bool is_date_format(std::string_view format) {
  return std::find(DATE_FORMATS.begin(), DATE_FORMATS.end(), format) != DATE_FORMATS.end();
}

std::string format_iso(std::string_view value, std::string_view format) {
  // Shorter text is fine, so "2024-1-5" is shown as 2024-01-05. With a time behind it, "2024-1-5
  // 10:00" is cut to "2024-1-5 1", whose day part is no number, and comes back unchanged.
  const auto date = split_date(value.substr(0, 10));
  if (!date) return std::string(value);
  const std::string year = padded(date->year, 4);
  const std::string month = padded(date->month, 2);
  const std::string day = padded(date->day, 2);
  if (format == "MM/DD/YYYY") return month + "/" + day + "/" + year;
  if (format == "DD/MM/YYYY") return day + "/" + month + "/" + year;
  if (format == "Mon DD, YYYY") {
    return std::string(MONTHS[static_cast<std::size_t>(date->month - 1)]) + " " + day + ", " + year;
  }
  return year + "-" + month + "-" + day;
}

std::string date_format_of(SQLite::Database& db) {
  try {
    SQLite::Statement query(db, "SELECT date_format FROM company_profile WHERE id = 1");
    // No row, a NULL or a number all fall through to the default.
    if (query.executeStep() && query.getColumn(0).isText()) {
      std::string stored = query.getColumn(0).getString();
      if (is_date_format(stored)) return stored;
    }
  } catch (const SQLite::Exception&) {
    // A database without the table or column shows the default.
  }
  return std::string(DEFAULT_DATE_FORMAT);
}

std::string active_date_format() noexcept {
  try {
    // The catch below takes every exception, since one leaving a noexcept function would end the
    // program.
    return get_db([](SQLite::Database& db) { return date_format_of(db); });
  } catch (...) {
    return std::string(DEFAULT_DATE_FORMAT);
  }
}

}  // namespace quilby
