/*
 * Serves profit and loss and the balance sheet on either basis. Each handler reads the whole query
 * first, then picks the ledger or the cash computation inside get_db. Both computations go through
 * the same JSON function, so the answers differ in shape only by the added "basis".
 */
#include "reports/statement_basis_routes.h"

#include <optional>
#include <string>

#include "base/refusal.h"
#include "base/text.h"
#include "books/dates.h"
#include "reports/cash_basis.h"
#include "reports/cash_statements.h"
#include "statements/statement_query.h"
#include "vault/get_db.h"

namespace quilby {

namespace {

// Absent or empty: accrual. A cash answer says so in `basis`; an accrual one
// stays as the statements have always answered.
bool cash_basis_query(const Request& request) {
  // Blanks around the value are ignored, so a value of spaces alone counts as empty.
  const std::string basis = trimmed(request.query_value("basis").value_or(""));
  if (basis.empty() || basis == ACCRUAL) return false;
  if (basis == CASH) return true;
  // An unknown basis is refused, not defaulted, so nobody gets accrual figures after a mistyped
  // "cash".
  throw bad_request("Choose the basis: cash or accrual.");
}

Answer get_profit_loss(Request& request) {
  // Read before get_db, so a bad query is refused without starting the database work.
  const bool cash = cash_basis_query(request);
  const EntryFilter period = period_query(request);
  return Answer::json(get_db([&](SQLite::Database& db) {
    if (!cash) return profit_loss_json(profit_loss(db, period));
    Json answer = profit_loss_json(cash_profit_loss(db, period));
    answer["basis"] = CASH;
    return answer;
  }));
}

Answer get_balance_sheet(Request& request) {
  const bool cash = cash_basis_query(request);
  // Without a date the sheet is drawn up as of today.
  const std::string as_of = date_query(request, "date", "date", today_iso());
  return Answer::json(get_db([&](SQLite::Database& db) {
    if (!cash) return balance_sheet_json(balance_sheet(db, as_of));
    Json answer = balance_sheet_json(cash_balance_sheet(db, as_of));
    answer["basis"] = CASH;
    return answer;
  }));
}

}  // namespace

void register_statement_basis_routes(Router& r) {
  r.get("/api/reports/profit-loss",   "profit_loss",   get_profit_loss);
  r.get("/api/reports/balance-sheet", "balance_sheet", get_balance_sheet);
}

}  // namespace quilby
