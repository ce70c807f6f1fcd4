#pragma once
// Posting one tax year's depreciation into the ledger, one entry per property
// dated 31 December, at most once per property and year. Runs inside the
// caller's transaction (get_db), under the database lock.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "books/money.h"

namespace quilby {

struct PostedDepreciation {
  std::string property_tag{};
  Cents amount_cents = 0;
  std::int64_t transaction_id = 0;
};

struct DepreciationPostingResult {
  std::vector<PostedDepreciation> posted{};
  std::vector<std::string> already_posted{};  // tags whose year was posted before
};

// Debits the depreciation expense account and credits accumulated
// depreciation for each property's total of the year (only `property_tag`'s
// when given). 400 when either account is missing; a year in the closed
// period fails with the closing-date error, rolling back every property.
DepreciationPostingResult post_depreciation_year(SQLite::Database& db, int year,
                                                 const std::optional<std::string>& property_tag);

// Each property's total of `year` from the schedule (only `property_tag`'s
// when given), leaving out properties with nothing in that year.
std::map<std::string, Cents> depreciation_by_property(SQLite::Database& db, int year,
                                                      const std::optional<std::string>& property_tag);

// Whether the property's `year` carries a posting marker.
bool depreciation_posted(SQLite::Database& db, const std::string& tag, int year);

// Currency units as the shortest decimal with a digit after the point: 2303.03, 2300.0.
std::string short_units_text(Cents cents);

}  // namespace quilby
