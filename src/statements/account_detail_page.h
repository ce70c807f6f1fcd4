#pragma once
// One window of an account's lines over a period, for registers too long to
// send whole: the lines in the detail's order from `offset`, each with its
// entry, its running total and the entry's other lines, and the totals of
// the whole period. Call inside the caller's transaction.

#include <cstdint>

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "statements/account_totals.h"

namespace quilby {

inline constexpr std::int64_t DETAIL_PAGE_DEFAULT = 500;
inline constexpr std::int64_t DETAIL_PAGE_MAX = 5000;

struct DetailWindow {
  std::int64_t limit = DETAIL_PAGE_DEFAULT;  // 1..DETAIL_PAGE_MAX
  std::int64_t offset = 0;
};

// The answer of account_detail_json with `lines` cut to the window, plus
// `line_count`, `offset`, `limit` and `opening` (the running total before the
// window's first line). 404 "Account not found" when the id names no account.
Json account_detail_page_json(SQLite::Database& db, std::int64_t account_id, const EntryFilter& period,
                              const DetailWindow& window);

}  // namespace quilby
