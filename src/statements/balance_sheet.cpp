/*
 * Splits the account totals up to a date into assets, liabilities and equity and derives retained
 * earnings from the income and expense accounts. The database version only fetches the totals and
 * passes them on, so both versions share the same arithmetic.
 */
#include "statements/balance_sheet.h"

#include <vector>

namespace quilby {

BalanceSheet balance_sheet(SQLite::Database& db, const std::string& as_of) {
  // The empty start takes in the whole history, which retained earnings depend on.
  return balance_sheet(as_of, account_totals(db, {"", as_of, ""}));
}

BalanceSheet balance_sheet(const std::string& as_of, const std::vector<AccountTotal>& totals) {
  BalanceSheet report{as_of, active_of_class(totals, "asset"), active_of_class(totals, "liability"),
                      active_of_class(totals, "equity")};
  for (const AccountTotal& account : totals) {
    // The raw sums are subtracted, without the class sign: income of -50000 and expenses of 30000
    // give 0 + 50000 - 30000 = 20000.
    if (account.type == "income" || account.type == "expense") report.retained_earnings = subtract_cents(report.retained_earnings, account.debits_less_credits);
  }
  return report;
}

Json balance_sheet_json(const BalanceSheet& report) {
  return {{"as_of", report.as_of},
          {"assets", figures_json(report.assets.accounts)},
          {"liabilities", figures_json(report.liabilities.accounts)},
          {"equity", figures_json(report.equity.accounts)},
          {"retained_earnings", from_cents(report.retained_earnings)},
          {"total_assets", from_cents(report.assets.total)},
          {"total_liabilities", from_cents(report.liabilities.total)},
          {"total_equity", from_cents(report.total_equity())},
          {"total_liabilities_equity", from_cents(report.total_liabilities_equity())}};
}

}  // namespace quilby
