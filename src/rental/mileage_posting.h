#pragma once
// Posting a year's mileage into the ledger: one entry per property tag dated
// 31 December, debiting auto and travel and crediting the owner's equity,
// at most once per tag and year while its entry stays in the books. Runs
// inside the caller's transaction (get_db), under the database lock.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "books/money.h"

namespace quilby {

struct PostedMileage {
  std::string property_tag{};
  Cents amount_cents = 0;
  double miles = 0;  // rounded to one decimal
  std::int64_t transaction_id = 0;
};

struct MileagePostingResult {
  std::vector<PostedMileage> posted{};
  std::vector<std::string> already_posted{};  // "(no property)" for the untagged trips
  std::optional<std::string> message{};      // when the year has no trips
};

// A year whose marker names an entry that was deleted since is posted again,
// the old marker replaced with an audit row saying so. A year in the closed
// period fails with the closing-date error, rolling back every property.
MileagePostingResult post_mileage_year(SQLite::Database& db, int year);

// The accounts the posting uses, found by their name patterns or created.
std::int64_t auto_travel_account(SQLite::Database& db);
std::int64_t owner_equity_account(SQLite::Database& db);

}  // namespace quilby
