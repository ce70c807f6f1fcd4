#pragma once
// Profit and loss and the balance sheet on the cash basis: income and expenses
// as the cash-basis engine counts them, and the balance sheet without what
// invoices and bills still owe, their difference carried in retained
// earnings. Reads only; call inside the caller's transaction (get_db).

#include <string>

#include <SQLiteCpp/Database.h>

#include "statements/balance_sheet.h"
#include "statements/profit_loss.h"

namespace quilby {

ProfitLoss cash_profit_loss(SQLite::Database& db, const EntryFilter& period);

BalanceSheet cash_balance_sheet(SQLite::Database& db, const std::string& as_of);

}  // namespace quilby
