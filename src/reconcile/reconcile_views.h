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
#include "shell/json_parts.h"
#include "statements/entry_runs.h"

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

inline constexpr std::int64_t REPORT_PAGE_DEFAULT = 500;
inline constexpr std::int64_t REPORT_PAGE_MAX = 5000;

// Which lines of a report or a statement a screen shows.
struct LinesWindow {
  std::int64_t limit = REPORT_PAGE_DEFAULT;  // 1..REPORT_PAGE_MAX
  std::int64_t offset = 0;
  std::int64_t outstanding_offset = 0;  // the report's second list
};

// The report with `cleared_lines` and `outstanding` cut to the window, plus
// for each list its count and its debits less credits (`cleared_count`,
// `cleared_total` as finished, `outstanding_count`, `outstanding_total`) and
// the window.
// Cleared lines beyond sizes.whole_up_to are read through the entries by date.
Json reconciliation_report_page(SQLite::Database& db, std::int64_t id, const LinesWindow& window,
                                PartSizes sizes = {});

// The text of reconciliation_report a part at a time: a reconciliation of
// many lines sends its cleared lines a run of entries at a time.
class ReconciliationReportParts {
 public:
  explicit ReconciliationReportParts(std::int64_t id, PartSizes sizes = {});
  // Appends the next part; false once the last is out. The first call
  // refuses an unknown id with 404 "Not found".
  bool next(SQLite::Database& db, std::string& out);

 private:
  std::int64_t id_;
  PartSizes sizes_;
  std::optional<EntryRuns> runs_;  // set when the cleared lines come a run at a time
  JsonArrayItems items_;
  Json outstanding_;
  bool started_ = false;
};

// prepare_statement with `lines` cut to the window of offered rows, plus
// `line_count` (rows in all), `offset` and `limit`.
Json prepare_statement_page(SQLite::Database& db, std::int64_t account_id, const std::string& statement_date,
                            const LinesWindow& window);

}  // namespace quilby
