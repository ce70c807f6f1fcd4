#pragma once
// Reading the audit log: the newest rows, and one row with its detail.
// Call inside the caller's transaction.

#include <cstdint>
#include <optional>

#include <SQLiteCpp/Database.h>

#include "base/json.h"

namespace quilby {

// Newest first (id descending): id, ts, action, entity, entity_id, summary.
Json list_audit_rows(SQLite::Database& db, int limit);

// Every column, `detail` parsed from JSON (null when empty, the text when it
// does not parse); nothing when there is no such row.
std::optional<Json> find_audit_row(SQLite::Database& db, std::int64_t id);

}  // namespace quilby
