#pragma once
// The entry snapshot kept in audit rows: the transactions row and its lines.
// Call inside the caller's transaction.

#include <cstdint>

#include <SQLiteCpp/Database.h>

#include "base/json.h"

namespace quilby {

// {"transaction": every column of the row, "lines": [{account_id, debit,
// credit (cents), memo, cleared}] in line id order}; null when there is no entry.
Json txn_snapshot(SQLite::Database& db, std::int64_t transaction_id);

}  // namespace quilby
