/*
 * Puts each account's debits less credits, taken up to the given date, into the debit or the
 * credit column and sums both columns along the way, so the balanced flag compares exactly the
 * amounts that are listed.
 */
#include "reports/trial_balance.h"

#include "reports/page_money.h"
#include "statements/account_totals.h"

namespace quilby {

Json trial_balance(SQLite::Database& db, const std::string& as_of) {
  Json lines = Json::array();
  Cents total_dr = 0;
  Cents total_cr = 0;
  for (const AccountTotal& account : account_totals(db, {"", as_of, ""})) {
    const Cents balance = account.debits_less_credits;
    if (balance == 0) continue;
    // The sign picks the column: -500 cents becomes debit 0 and credit 500.
    const Cents debit = balance > 0 ? balance : 0;
    const Cents credit = balance < 0 ? -balance : 0;
    Json line = {{"account_id", account.id}, {"code", account.code}, {"name", account.name},
                 {"type", account.type}, {"inactive", !account.is_active}};
    put_money(line, "debit", debit);
    put_money(line, "credit", credit);
    lines.push_back(std::move(line));
    total_dr = add_cents(total_dr, debit);
    total_cr = add_cents(total_cr, credit);
  }
  Json page = {{"as_of", as_of}, {"lines", std::move(lines)}};
  put_money(page, "total_dr", total_dr);
  put_money(page, "total_cr", total_cr);
  page["balanced"] = total_dr == total_cr;
  return page;
}

}  // namespace quilby
