#pragma once
// The checks of the year-end review, one function each, over one year's
// books as they stand in the accrual ledger. Each finding says what was
// found, why it matters and what to do, and leads to the screens that fix
// it. Reads only; call inside the caller's transaction.

#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>
#include <vector>

#include "books/money.h"

namespace quilby {

// A single expense line at or above this is asked about as a possible improvement.
inline constexpr double DE_MINIMIS_THRESHOLD = 2500.0;
inline constexpr Cents DE_MINIMIS_CENTS = 250'000;
inline constexpr int MOST_IMPROVEMENT_CANDIDATES = 25;

struct FindingLink {
  std::string label;
  std::string href;
};

struct Finding {
  std::string kind;
  std::string what;
  std::string why;
  std::string todo;  // the suggested action, `do` on the page
  std::vector<FindingLink> links{};
  std::optional<int> post_year{};  // offers to post this year's depreciation
};

namespace review_checks {

bool has_entries(SQLite::Database& db, int year);
std::vector<Finding> missing_rent(SQLite::Database& db, int year);
std::optional<Finding> no_property(SQLite::Database& db, int year);
std::vector<Finding> repair_or_improvement(SQLite::Database& db, int year);
std::optional<Finding> no_depreciation(SQLite::Database& db, int year);
std::optional<Finding> depreciation_not_posted(SQLite::Database& db, int year);
std::optional<Finding> line_not_set(SQLite::Database& db, int year);
std::optional<Finding> days_not_recorded(SQLite::Database& db, int year);

}  // namespace review_checks

}  // namespace quilby
