#pragma once
// Profit and loss on the accrual ledger: every active income and expense
// account with its activity over a period, read from the lines at call time.
// Call inside the caller's transaction.

#include <vector>

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "books/money.h"
#include "statements/account_totals.h"

namespace quilby {

struct ProfitLoss {
  EntryFilter period;  // echoed as start, end and property
  ClassFigures income;    // credits minus debits
  ClassFigures expenses;  // debits minus credits
  Cents net_income() const { return subtract_cents(income.total, expenses.total); }
};

ProfitLoss profit_loss(SQLite::Database& db, const EntryFilter& period);

// The statement over totals already worked out for `period`.
ProfitLoss profit_loss(const EntryFilter& period, const std::vector<AccountTotal>& totals);

Json profit_loss_json(const ProfitLoss& report);

}  // namespace quilby
