#pragma once
// Reading the audit log: the newest rows, and one row with its detail.
// Call inside the caller's transaction.

#include <cstdint>
#include <optional>
#include <string>

#include <SQLiteCpp/Database.h>

#include "base/json.h"

namespace quilby {

// Which rows a listing shows; an empty field does not filter. Dates are ISO
// and compared with the UTC date of `ts`.
struct AuditFilter {
  int limit = 200;
  std::int64_t offset = 0;
  std::string entity{};
  std::string start{};
  std::string end{};
};

// Newest first (id descending): id, ts, action, entity, entity_id, summary.
Json list_audit_rows(SQLite::Database& db, const AuditFilter& filter);

// The entity names the log holds, in order.
Json audit_entities(SQLite::Database& db);

// Every column, `detail` parsed from JSON (null when empty, the text when it
// does not parse); nothing when there is no such row.
std::optional<Json> find_audit_row(SQLite::Database& db, std::int64_t id);

}  // namespace quilby
