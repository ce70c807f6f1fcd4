#pragma once
// What the reconcile screen reads: the statement to prepare, the history of
// finished reconciliations and the report of one of them, as the API answers
// them. Call inside the caller's transaction, under the database lock.

#include <cstdint>
#include <optional>
#include <string>

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "reconcile/statement_lines.h"

namespace quilby {

// Every column of the account; nullopt when no account has the id.
std::optional<Json> account_row(SQLite::Database& db, std::int64_t account_id);

// A line as the outstanding snapshot keeps it.
Json snapshot_line_json(const StatementLine& line);

// 404 "Account not found" for an unknown account. The date is canonical.
Json prepare_statement(SQLite::Database& db, std::int64_t account_id, const std::string& statement_date);

// Newest statement date first: every one of the account, or the 30 latest of all accounts.
Json reconciliation_history(SQLite::Database& db, std::optional<std::int64_t> account_id);

// 404 "Not found" for an unknown id.
Json reconciliation_report(SQLite::Database& db, std::int64_t id);

}  // namespace quilby
