#pragma once
// The remittance advice of one bill payment: the values its printed page
// shows under the company's letterhead. Call inside the caller's transaction.

#include <cstdint>
#include <optional>

#include <SQLiteCpp/Database.h>

#include "base/json.h"

namespace quilby {

// Nothing when the payment does not belong to the bill.
std::optional<Json> remittance_values(SQLite::Database& db, std::int64_t bill_id, std::int64_t payment_id);

}  // namespace quilby
