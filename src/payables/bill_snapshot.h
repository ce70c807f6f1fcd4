#pragma once
// The before and after pictures of a bill that its audit rows keep: a flat
// object of ready-formatted texts. Call inside the caller's transaction.

#include <cstdint>

#include <SQLiteCpp/Database.h>

#include "base/json.h"

namespace quilby {

// Null when there is no such bill.
Json bill_snapshot(SQLite::Database& db, std::int64_t bill_id);

}  // namespace quilby
