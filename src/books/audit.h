// The audit-row append. Call it on the connection of the change it records,
// inside that change's transaction, so both commit or roll back together;
// like every use of the working database, only under the database lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <SQLiteCpp/Database.h>

#include "base/json.h"

namespace quilby {

// Appends one audit_log row. A null `detail` stores ''; otherwise it is
// stored as JSON text, with numbers JSON cannot hold (NaN, infinities) as text.
// Throws on failure, which must fail the caller's whole change.
void audit(SQLite::Database& db, const std::string& action, const std::string& entity,
           std::optional<std::int64_t> entity_id, const std::string& summary = {},
           const Json& detail = Json());

}  // namespace quilby
