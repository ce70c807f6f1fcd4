/*
 * Finds the next number of a document series by scanning the stored numbers, and tests whether a
 * number is taken. series_value decides which stored numbers count, so assigned and hand-typed
 * numbers can share one column.
 */
#include "documents/document_numbers.h"

#include <algorithm>
#include <charconv>

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"

namespace quilby {

namespace {

// Folds ASCII letters only, independent of the locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool starts_with_folded(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) { return lower(a) == lower(b); });
}

// Beyond this a series value could not be written back plus one; such a
// number is left out of the series rather than wrapping it.
constexpr std::uint64_t MAX_SERIES_VALUE = 999'999'999'999'999'999ULL;

}  // namespace

std::optional<std::uint64_t> series_value(std::string_view number, std::string_view prefix) {
  if (!starts_with_folded(number, prefix)) return std::nullopt;
  std::size_t first = number.size();
  while (first > 0 && number[first - 1] >= '0' && number[first - 1] <= '9') --first;
  // The trailing run of digits alone counts: with prefix "INV", "inv-0042" gives 42 and "INV-12a"
  // gives nothing.
  const std::string_view digits = number.substr(first);
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto read = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // A run of digits too long for 64 bits fails in from_chars; a shorter one can still pass the
  // series limit.
  if (read.ec != std::errc() || value > MAX_SERIES_VALUE) return std::nullopt;
  return value;
}

std::string next_document_number(SQLite::Database& db, const NumberSeries& series) {
  // Values are compared as numbers in code, since as text "INV-999" would sort after "INV-1000".
  SQLite::Statement query(db, std::string("SELECT ") + series.column + " FROM " + series.table);
  std::uint64_t largest = 1000;
  while (query.executeStep()) {
    if (auto value = series_value(column_text(query.getColumn(0)), series.prefix)) largest = std::max(largest, *value);
  }
  // Starting above 1000 keeps every number at four digits or more.
  return std::string(series.prefix) + "-" + std::to_string(largest + 1);
}

bool document_number_used(SQLite::Database& db, const NumberSeries& series, const std::string& number,
                          std::optional<std::int64_t> except_id) {
  // IS NOT treats NULL as a plain value, so with no id to except every row stays in the search;
  // with <> none would.
  SQLite::Statement query(db, std::string("SELECT 1 FROM ") + series.table + " WHERE " + series.column +
                                  " = ? AND id IS NOT ? LIMIT 1");
  query.bind(1, number);
  if (except_id) {
    query.bind(2, *except_id);
  } else {
    // Binding without a value sets the parameter to NULL.
    query.bind(2);
  }
  return query.executeStep();
}

}  // namespace quilby
