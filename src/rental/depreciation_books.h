#pragma once
// Whether a depreciable item's cost is on the books, and the entry that puts
// it there: the building and its land debited, owner's equity or a chosen
// account credited, dated when the item was placed in service. Call inside
// the caller's transaction (get_db), under the database lock.

#include <cstdint>

#include <SQLiteCpp/Database.h>

#include "base/json.h"

namespace quilby {

// The accounts of the entry as the body names them; null takes the default
// (Buildings, Land, owner's equity, each found or created).
struct BooksEntryInput {
  Json asset_account = nullptr;
  Json land_account = nullptr;
  Json credit_account = nullptr;
};

BooksEntryInput read_books_entry(const Json& body);

// Sets `on_books` on each listed item: true when some asset account that can
// hold a building (no bank, receivable or depreciation account) carries a
// debit balance covering the item's basis, the cost less land it is
// depreciated from.
void mark_items_on_books(SQLite::Database& db, Json& items);

// Posts the entry through post_entry with its audit row and answers its id.
// 404 "That item no longer exists."; 409 when the item is already on the
// books; 400 for a chosen account that is unknown, inactive or of the wrong class.
std::int64_t record_item_on_books(SQLite::Database& db, std::int64_t item_id, const BooksEntryInput& input);

}  // namespace quilby
