/*
 * Picks the income and expense accounts out of a period's account totals and lays them out as
 * JSON, with amounts passed through from_cents on the way out.
 */
#include "statements/profit_loss.h"

namespace quilby {

ProfitLoss profit_loss(SQLite::Database& db, const EntryFilter& period) {
  return profit_loss(period, account_totals(db, period));
}

// The totals must have been worked out for this same period, which is only echoed here and not
// checked against them.
ProfitLoss profit_loss(const EntryFilter& period, const std::vector<AccountTotal>& totals) {
  return {period, active_of_class(totals, "income"), active_of_class(totals, "expense")};
}

// Net income is worked out from the two totals at this point, so it cannot disagree with them.
Json profit_loss_json(const ProfitLoss& report) {
  return {{"income", figures_json(report.income.accounts)},
          {"expenses", figures_json(report.expenses.accounts)},
          {"total_income", from_cents(report.income.total)},
          {"total_expenses", from_cents(report.expenses.total)},
          {"net_income", from_cents(report.net_income())},
          {"start", report.period.start},
          {"end", report.period.end},
          {"property", report.period.property}};
}

}  // namespace quilby
