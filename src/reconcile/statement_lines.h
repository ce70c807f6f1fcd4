#pragma once
// The lines of one account that a statement may include: reconciled sums for
// the opening balance, and the open and bank-posted lines a statement offers,
// with the members of a batch merged into one row. Call inside the caller's
// transaction, under the database lock.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "books/money.h"

namespace quilby {

struct StatementLine {
  std::int64_t line_id = 0;
  std::int64_t transaction_id = 0;
  Cents debit = 0;
  Cents credit = 0;
  std::string memo;
  bool cleared = false;  // bank-posted
  std::string date;
  std::string description;
  std::string reference;
  std::string property_tag;
  std::optional<std::string> batch_id;
};

// One row to tick: a single line, or every line of a batch with summed amounts
// and the fields of its first line.
struct OfferedRow {
  StatementLine first;
  Cents debit = 0;
  Cents credit = 0;
  std::vector<std::int64_t> line_ids;
};

// The account's reconciliation with the latest statement date strictly before `statement_date`.
struct PreviousReconciliation {
  std::int64_t id = 0;
  std::string statement_date;
  Cents cleared_balance = 0;
};
std::optional<PreviousReconciliation> previous_reconciliation(SQLite::Database& db, std::int64_t account_id,
                                                              const std::string& statement_date);

// Debits minus credits of the account's reconciled lines dated on or before the date.
Cents reconciled_sum(SQLite::Database& db, std::int64_t account_id, const std::string& statement_date);

// Unreconciled lines dated on or before the statement date, less the bank-posted
// ones dated on or before `carried_through` (the previous statement's date);
// in entry date, then entry id order.
std::vector<StatementLine> candidate_lines(SQLite::Database& db, std::int64_t account_id,
                                           const std::string& statement_date,
                                           const std::optional<std::string>& carried_through);

// Merges the lines of each batch into one row at the place of its first line.
std::vector<OfferedRow> offered_rows(const std::vector<StatementLine>& lines);

}  // namespace quilby
