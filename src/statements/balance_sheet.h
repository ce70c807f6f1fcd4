#pragma once
// The balance sheet as of a date: every active asset, liability and equity
// account over the entries dated on or before it, and retained earnings as the
// whole history's net income (there is no closing entry). Call inside the
// caller's transaction.

#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "books/money.h"
#include "statements/account_totals.h"

namespace quilby {

struct BalanceSheet {
  std::string as_of;
  ClassFigures assets;
  ClassFigures liabilities;
  ClassFigures equity;
  Cents retained_earnings = 0;  // every income and expense account, active or not, no Segment filter

  Cents total_equity() const { return add_cents(equity.total, retained_earnings); }
  Cents total_liabilities_equity() const { return add_cents(liabilities.total, total_equity()); }
};

BalanceSheet balance_sheet(SQLite::Database& db, const std::string& as_of);

// The statement over totals already worked out up to `as_of`: retained
// earnings are what their income and expense accounts net to.
BalanceSheet balance_sheet(const std::string& as_of, const std::vector<AccountTotal>& totals);

Json balance_sheet_json(const BalanceSheet& report);

}  // namespace quilby
