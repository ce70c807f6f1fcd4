#pragma once
// The depreciable items of the rental properties: reading and checking an
// item body, and listing, creating, replacing and deleting items with their
// audit rows. Functions that take a connection run inside the caller's
// transaction (get_db), under the database lock.

#include <cstdint>
#include <optional>
#include <string>

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "books/money.h"
#include "base/json.h"
#include "rental/depreciation.h"

namespace quilby {

struct DepreciationItemInput {
  std::string property_tag{};
  std::string description{};
  std::string kind{};
  Cents cost_cents = 0;
  Cents land_cents = 0;
  std::string placed_on{};                 // canonical ISO
  std::optional<std::string> disposed_on{};  // canonical ISO
  double life_years = 0;                   // the kind's, or the user's for "other"
  std::string convention{};                // always the kind's
  std::string notes{};
};

// Refuses (400) with the first failing rule, in the order the user meets them;
// an amount beyond the books' limit is refused with the limit's own sentence.
DepreciationItemInput read_depreciation_item(const Json& body);

// What the figures read of a stored row (the columns of depreciation_items).
DepreciableItem depreciable_item(const Json& row);

// Every item, ordered by property, date placed in service and id, each with
// its stored columns, its figures for `year` and its whole schedule.
Json list_depreciation_items(SQLite::Database& db, int year);

// The posting markers of `year`, ordered by property, with their stored columns.
Json list_depreciation_postings(SQLite::Database& db, int year);

// The kinds as the listing shows them.
Json asset_kinds_json();

std::int64_t create_depreciation_item(SQLite::Database& db, const DepreciationItemInput& item);
// 404 "That item no longer exists." when no row has that id.
void replace_depreciation_item(SQLite::Database& db, std::int64_t id, const DepreciationItemInput& item);
// Leaves the ledger and the posting markers alone. 404 as above.
void delete_depreciation_item(SQLite::Database& db, std::int64_t id);

}  // namespace quilby
