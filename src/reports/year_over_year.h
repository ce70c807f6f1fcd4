#pragma once
// The year-over-year comparison: two tax years side by side, per property and
// over all of them, on the Schedule E lines, with notes on the changes large
// enough to deserve a look. Reads only; call inside the caller's transaction.

#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>
#include <string_view>

#include "books/money.h"
#include "base/json.h"

namespace quilby {

// A change is big when it is at least BIG_PCT of the prior figure and at
// least BIG_DOLLARS; with no prior figure the amount alone decides.
inline constexpr double BIG_PCT = 25.0;
inline constexpr double BIG_DOLLARS = 250.0;
inline constexpr Cents BIG_CENTS = 25'000;

struct YearComparison {
  int year = 0;
  int prior = 0;
  std::string basis;  // "cash" or "accrual"
};

// The page's values: year, prior, basis, the property blocks, the overall
// block (null unless there are two property blocks or more) and the thresholds.
Json year_over_year_report(SQLite::Database& db, const YearComparison& comparison);

namespace detail {

struct LineChange {
  Cents now = 0;
  Cents prior = 0;
  Cents change = 0;
  std::optional<double> pct;  // |change| / |prior| x 100; none when prior is 0
  bool big = false;
};

LineChange compare_line(Cents now, Cents prior);

// The note on a big change of the line so labelled; "" when it is not big.
std::string change_note(std::string_view label, const LineChange& line, int year, int prior_year);

}  // namespace detail

}  // namespace quilby
