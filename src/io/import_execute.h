// Writing reviewed import rows into the ledger: the user's decision for each
// account name, one two-line entry per row through post_entry, rows already
// imported recognised by their fingerprint, payees learned on the way.
// Call inside the caller's get_db transaction, after the safety backup.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "io/import_row.h"

namespace quilby {

// For one account name of the file: use an account, or create the chain.
struct NameDecision {
  std::optional<std::int64_t> account_id;
  bool create = false;
  std::string acct_type = "expense";
};

struct ReviewedRow {
  ImportRow row;  // `cleared` true when the request left it out
  std::optional<std::int64_t> category_account_id;  // the user's choice
  std::optional<std::string> approved_fp;           // a possible duplicate the user confirmed
  const Json* sent = nullptr;                       // the row as received, returned for review
  std::optional<std::string> amount_refused;        // why its amount cannot be booked
  bool left_out = false;                            // the user chose to skip it in the preview
};

// The account a statement of the file (its `split`) goes to is remembered
// under the key the preview gave it.
struct StatementChoice {
  std::string split;
  std::string key;
};

// The lists hold only what the screen shows: the first 20 duplicate labels,
// the first 100 rows for review (with their labels) and the first 20 errors.
struct ImportOutcome {
  int imported = 0;
  int skipped = 0;
  int skipped_duplicates = 0;
  int left_out = 0;  // rows the user skipped in the preview, counted in `skipped` too
  std::vector<std::string> duplicate_details;
  std::vector<Json> heuristic_duplicates;
  std::vector<std::string> heuristic_labels;
  std::vector<std::string> warnings;
  std::vector<std::string> errors;
};

// The request body the rows were read from must outlive the call.
ImportOutcome execute_import(SQLite::Database& db, const std::vector<ReviewedRow>& rows,
                             const std::map<std::string, NameDecision>& decisions,
                             const std::vector<StatementChoice>& statements = {});

// `imported`, `skipped`, `left_out`, the duplicates and messages.
Json import_outcome_json(const ImportOutcome& outcome);

}  // namespace quilby
