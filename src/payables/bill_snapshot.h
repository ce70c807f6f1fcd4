#pragma once
// The before and after pictures of a bill that its audit rows keep, as the
// document layer draws them for every posted kind. Call inside the caller's
// transaction.

#include <cstdint>

#include <SQLiteCpp/Database.h>

#include "base/json.h"

namespace quilby {

// 404 "Bill not found." when there is no such bill, as for an invoice.
Json bill_snapshot(SQLite::Database& db, std::int64_t bill_id);

}  // namespace quilby
