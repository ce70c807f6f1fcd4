#pragma once
// Finishing a statement and undoing it: the checks of order, eligibility and
// balance, the snapshots kept with each reconciliation, and the line flags
// that lock its entries. Call inside the caller's transaction (get_db); a
// refusal thrown after the first write rolls the whole change back.

#include <cstdint>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "books/money.h"

namespace quilby {

struct FinishInput {
  std::int64_t account_id = 0;
  std::string statement_date;  // canonical
  Cents statement_balance = 0;
  std::vector<std::int64_t> cleared_line_ids;
  Json sent_line_ids = Json::array();  // as the request sent them, for the audit row
};

// Answers the new reconciliation's id; 404 for an unknown account, 409 for
// the order, eligibility, balance and changed-lines conflicts.
std::int64_t finish_reconciliation(SQLite::Database& db, const FinishInput& input);

// Newest first only (409); 404 "Reconciliation not found." for an unknown id.
void undo_reconciliation(SQLite::Database& db, std::int64_t id);

// Statement balance text in conflict messages: two decimals, no separators.
std::string plain_amount(Cents cents);

}  // namespace quilby
