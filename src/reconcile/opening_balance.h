#pragma once
// The opening balance of a statement: the previous statement's stored cleared
// balance, which history fixes, beside the live sum of reconciled lines; their
// difference is the drift, logged as a warning and never applied. Call inside
// the caller's transaction, under the database lock.

#include <cstdint>
#include <optional>
#include <string>

#include <SQLiteCpp/Database.h>

#include "books/money.h"
#include "reconcile/statement_lines.h"

namespace quilby {

struct OpeningBalance {
  Cents balance = 0;
  Cents drift = 0;  // live reconciled sum minus balance; 0 for a first statement
  std::optional<PreviousReconciliation> previous;
};

OpeningBalance opening_balance(SQLite::Database& db, std::int64_t account_id, const std::string& statement_date);

}  // namespace quilby
