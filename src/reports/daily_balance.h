#pragma once
// The daily balance of one account over a range of dates: the balance after
// each day on which it moved, with the range's high, low and days below zero.
// Call inside the caller's transaction.

#include <cstdint>
#include <optional>
#include <string>

#include <SQLiteCpp/Database.h>

#include "base/json.h"

namespace quilby {

// Canonical ISO dates, start not after end (the route reads and orders them).
struct DailyRange {
  std::optional<std::int64_t> account_id;  // none: the first pickable account
  std::string start;
  std::string end;
};

// The values of daily_balance.html.
Json daily_balance(SQLite::Database& db, const DailyRange& range);

}  // namespace quilby
