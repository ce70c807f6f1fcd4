/*
 * Takes a statement's opening balance from the previous reconciliation, or from the live sum when
 * there is none.
 */
#include "reconcile/opening_balance.h"

#include "shell/log.h"

namespace quilby {

OpeningBalance opening_balance(SQLite::Database& db, std::int64_t account_id, const std::string& statement_date) {
  const Cents live = reconciled_sum(db, account_id, statement_date);
  OpeningBalance opening;
  opening.previous = previous_reconciliation(db, account_id, statement_date);
  if (!opening.previous) {
    opening.balance = live;
    return opening;
  }
  opening.balance = opening.previous->cleared_balance;
  // A carried balance of 100.00 with 90.00 live gives a drift of -10.00; the opening balance stays
  // 100.00 and the drift is only reported beside it.
  opening.drift = subtract_cents(live, opening.balance);
  if (opening.drift != 0) {
    log()->warn("Reconciliation drift on account {}: carried balance {}, live reconciled sum {}, difference {}",
                account_id, money_text(opening.balance), money_text(live), money_text(opening.drift));
  }
  return opening;
}

}  // namespace quilby
