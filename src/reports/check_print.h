#pragma once
// The values of a printed voucher check for one ledger entry, or for the
// whole batch it belongs to: payee, amount in figures and words, memo, check
// number and the category lines of the stubs. Reads only; call inside the
// caller's transaction.

#include <cstdint>
#include <optional>

#include <SQLiteCpp/Database.h>

#include "base/json.h"

namespace quilby {

// Nothing when there is no such entry.
std::optional<Json> check_values(SQLite::Database& db, std::int64_t txn_id);

}  // namespace quilby
