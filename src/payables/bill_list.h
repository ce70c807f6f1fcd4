#pragma once
// The bills as the screens read them: the row object of lists and details,
// the filtered list, the summary figures and one bill with its lines,
// payments and applied credits. Call inside the caller's transaction.

#include <cstdint>

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "documents/document_list.h"

namespace quilby {

// Rows by bill_date descending, then id descending, at most filter.limit.
Json list_bills(SQLite::Database& db, const DocumentFilter& filter);

// outstanding, overdue and draft, in dollars.
Json bills_summary(SQLite::Database& db);

// 404 "Bill not found." when there is none.
Json bill_detail(SQLite::Database& db, std::int64_t id);

}  // namespace quilby
