/*
 * Records what happens to a loan after it is set up, and takes it back again. Recording starts
 * from the loan's state as load_loan reads it, checks the event against that state, posts a ledger
 * entry, stores a loan_payments row carrying the entry's id, and ends with an audit row. The
 * balance and the escrow held are not stored anywhere: they are summed from those rows, so
 * inserting or deleting one is what moves them.
 */
#include "rental/loan_payments.h"

#include <SQLiteCpp/Statement.h>

#include "base/refusal.h"
#include "books/audit.h"
#include "ledger/transaction_body.h"
#include "ledger/transaction_locks.h"
#include "rental/loan_accounts.h"
#include "rental/loans.h"

namespace quilby {

namespace {

constexpr const char* BANK_ROLE = "the account the payment came out of";
constexpr const char* EXPENSE_ROLE = "the expense the lender paid — property taxes or insurance";

// The two kinds fill the row differently. A payment brings its split and the bank account; a
// payout brings an empty split and the expense account, so its whole amount sits in total_cents,
// which is what the escrow balance subtracts.
std::int64_t insert_event(SQLite::Database& db, std::int64_t loan_id, const LoanEventInput& event, Cents total,
                          const PaymentSplit& split, std::int64_t account_id, std::int64_t txn_id) {
  SQLite::Statement insert(db,
                           "INSERT INTO loan_payments (loan_id, kind, pay_date, total_cents, interest_cents, "
                           "principal_cents, escrow_cents, account_id, txn_id, notes) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  insert.bind(1, loan_id);
  insert.bind(2, event.kind);
  insert.bind(3, event.pay_date);
  insert.bind(4, total);
  insert.bind(5, split.interest_cents);
  insert.bind(6, split.principal_cents);
  insert.bind(7, split.escrow_cents);
  insert.bind(8, account_id);
  insert.bind(9, txn_id);
  insert.bind(10, event.notes);
  insert.exec();
  // Read straight after the insert, because a later insert on the same connection, such as one for
  // an audit row, would replace this id.
  return db.getLastInsertRowid();
}

// Called when a payment has an escrow part. A loan without an escrow account gets the role's
// account written onto it, so later events use the same one. The LoanState passed in is not
// updated, so use the returned id.
std::int64_t escrow_account_of(SQLite::Database& db, const LoanState& loan) {
  if (loan.escrow_account_id) return *loan.escrow_account_id;
  const std::int64_t id = loan_role_account(db, ESCROW_ROLE);
  SQLite::Statement store(db, "UPDATE loans SET escrow_account_id = ? WHERE id = ?");
  store.bind(1, id);
  store.bind(2, loan.id);
  store.exec();
  return id;
}

std::int64_t record_escrow_payout(SQLite::Database& db, const LoanState& loan, const LoanEventInput& event) {
  const Json sent = event.amount.value_or(Json());
  const auto amount = loan_amount(sent);
  if (!amount) throw bad_request("Invalid amount " + shown_value(sent) + ".");
  if (*amount <= 0) throw bad_request("The amount must be more than zero.");
  const std::int64_t expense = chosen_account(db, event.account_id.value_or(Json()), "expense", EXPENSE_ROLE);
  const std::int64_t escrow = loan.escrow_account_id ? *loan.escrow_account_id : loan_role_account(db, ESCROW_ROLE);
  // The limit is what payments brought in less what was already paid out. With three payments of
  // $200.00 escrow and no payout, $600.00 is held: $600.00 passes and $600.01 is refused.
  if (*amount > loan.escrow_balance_cents) {
    throw bad_request("Only $" + money_text(loan.escrow_balance_cents) +
                      " of escrow has been paid in so far. If the lender really did pay more, record the escrow "
                      "payments first.");
  }
  // The bank account has no line here because the money left it with the earlier payments. The
  // expense is debited and the escrow asset credited by the same amount, so the entry balances.
  const std::int64_t txn = post_loan_entry(db, event.pay_date, loan.lender + " paid from escrow", event.notes,
                                           loan.property_tag,
                                           {{.account_id = expense, .debit = *amount}, {.account_id = escrow, .credit = *amount}});
  const std::int64_t id = insert_event(db, loan.id, event, *amount, {}, expense, txn);
  audit(db, "create", "loan", loan.id, "Escrow paid out " + money_text(*amount) + " — " + loan.lender,
        Json{{"txn_id", txn}});
  return id;
}

Refusal repays_more_than_owed(const LoanState& loan) {
  return bad_request("That would repay more than the $" + money_text(loan.balance_cents) + " still owed.");
}

// The split as sent, or the suggested one when none of its parts was sent.
PaymentSplit sent_split(const LoanState& loan, const LoanEventInput& event, Cents total) {
  // One sent part is enough to turn the suggestion off; the parts left out then count as zero. A
  // $1,000.00 payment sent with just $300.00 interest therefore fails the sum check in
  // record_payment.
  if (!event.interest && !event.principal && !event.escrow) {
    const PaymentSplit split = split_payment(loan.balance_cents, loan.rate_pct, total, loan.escrow_cents);
    // suggest_payment passes an excess on to be shown, but a payment about to be written is
    // refused for it.
    if (split.excess_cents > 0) throw repays_more_than_owed(loan);
    return split;
  }
  // Keeps two cases apart: a part that was not sent is zero, while one that is no amount becomes
  // nullopt and is refused below.
  const auto part = [](const std::optional<Json>& value) { return value ? loan_amount(*value) : Cents{0}; };
  const auto interest = part(event.interest);
  const auto principal = part(event.principal);
  const auto escrow = part(event.escrow);
  if (!interest || !principal || !escrow) throw bad_request("The split must be three amounts.");
  return {*interest, *principal, *escrow};
}

std::int64_t record_payment(SQLite::Database& db, const LoanState& loan, const LoanEventInput& event) {
  const std::int64_t bank = chosen_account(db, event.bank_account_id.value_or(Json()), "asset", BANK_ROLE);
  const Json sent = event.total.value_or(Json());
  const auto total = loan_amount(sent);
  if (!total) throw bad_request("Invalid amount " + shown_value(sent) + ".");
  if (*total <= 0) throw bad_request("The payment must be more than zero.");

  const PaymentSplit split = sent_split(loan, event, *total);
  // Tested before the sum, since a negative part can still add up: -$50.00 interest and $1,050.00
  // principal come to $1,000.00.
  if (split.interest_cents < 0 || split.principal_cents < 0 || split.escrow_cents < 0) {
    throw bad_request("None of the three parts can be negative.");
  }
  const Cents sum = split.interest_cents + split.principal_cents + split.escrow_cents;
  if (sum != *total) {
    throw bad_request("Interest, principal and escrow come to $" + money_text(sum) + ", but the payment is $" +
                      money_text(*total) + ". They have to add up.");
  }
  // Keeps the balance from going below zero. Principal equal to the balance is accepted and pays
  // the loan off.
  if (split.principal_cents > loan.balance_cents) throw repays_more_than_owed(loan);
  // Without an escrow part no account is looked up or stored on the loan.
  const std::int64_t escrow = split.escrow_cents > 0 ? escrow_account_of(db, loan) : 0;

  // Interest is an expense, principal lowers the liability and escrow raises an asset. For
  // $1,000.00 split 300.00, 500.00 and 200.00, the three debits equal the one credit to the bank.
  const std::int64_t txn = post_loan_entry(db, event.pay_date, loan.lender + " loan payment", event.notes,
                                           loan.property_tag,
                                           {{.account_id = loan.interest_account_id, .debit = split.interest_cents},
                                            {.account_id = loan.loan_account_id, .debit = split.principal_cents},
                                            {.account_id = escrow, .debit = split.escrow_cents},
                                            {.account_id = bank, .credit = *total}});
  const std::int64_t id = insert_event(db, loan.id, event, *total, split, bank, txn);
  audit(db, "create", "loan", loan.id,
        "Payment " + money_text(*total) + " to " + loan.lender + " (interest " + money_text(split.interest_cents) +
            ", principal " + money_text(split.principal_cents) + ")",
        Json{{"txn_id", txn}});
  return id;
}

}  // namespace

// Writes nothing. A missing total means the loan's regular payment, whereas a total of zero is
// kept as zero.
SuggestedPayment suggest_payment(SQLite::Database& db, std::int64_t loan_id, std::optional<Cents> total_cents) {
  const LoanState loan = load_loan(db, loan_id);
  const Cents total = total_cents.value_or(loan.payment_cents);
  return {loan.balance_cents, total, split_payment(loan.balance_cents, loan.rate_pct, total, loan.escrow_cents)};
}

std::int64_t record_loan_event(SQLite::Database& db, std::int64_t loan_id, const LoanEventInput& event) {
  const LoanState loan = load_loan(db, loan_id);
  return event.kind == "escrow_out" ? record_escrow_payout(db, loan, event) : record_payment(db, loan, event);
}

// The lookup matches the loan as well as the event, so an event id under the wrong loan gets the
// 404 and the DELETE below can go by id alone.
void delete_loan_event(SQLite::Database& db, std::int64_t loan_id, std::int64_t event_id) {
  SQLite::Statement query(db, "SELECT total_cents, txn_id FROM loan_payments WHERE id = ? AND loan_id = ?");
  query.bind(1, event_id);
  query.bind(2, loan_id);
  if (!query.executeStep()) throw not_found("That payment no longer exists.");
  const Cents total = query.getColumn(0).getInt64();
  const std::optional<std::int64_t> txn =
      query.getColumn(1).isNull() ? std::nullopt : std::optional<std::int64_t>(query.getColumn(1).getInt64());
  if (txn && is_reconciled(db, *txn)) {
    throw conflict(
        "This payment has been reconciled against a bank statement, so it cannot be removed. Record a correcting "
        "entry instead.");
  }
  // The row goes before the entry, so it does not point at an entry already removed. Its total and
  // entry id were read beforehand for the steps that follow.
  SQLite::Statement remove(db, "DELETE FROM loan_payments WHERE id = ?");
  remove.bind(1, event_id);
  remove.exec();
  if (txn) remove_entry(db, *txn);
  audit(db, "delete", "loan", loan_id, "Removed a payment of " + money_text(total) + " and reversed its entry");
}

}  // namespace quilby
