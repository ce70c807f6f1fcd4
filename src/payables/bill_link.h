#pragma once
// Which payables document owns a ledger entry, for the screens that open an
// entry: a bill's posting or reversing entry, a bill payment, or a vendor
// credit's posting or reversing entry. Call inside the caller's transaction.

#include <cstdint>
#include <optional>

#include <SQLiteCpp/Database.h>

#include "base/json.h"

namespace quilby {

// {linked, kind ("bill", "bill_void" or "bill_payment"), bill_id, bill_number,
// status}; a vendor credit answers the bill kinds with its own id and number.
// Nothing when no payables document owns the entry.
std::optional<Json> bill_link_for(SQLite::Database& db, std::int64_t txn_id);

}  // namespace quilby
