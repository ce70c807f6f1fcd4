/*
 * Stores loans and answers them with figures worked out from their events. The balance, the escrow
 * held and the year's interest have no column of their own: one shared SELECT sums them from
 * loan_payments, so a new or removed event shows up without the loan row being touched. Creating a
 * loan settles its accounts and opening entry before the row that refers to them, and deleting one
 * finishes its checks before removing anything. Both end with an audit row and count on the
 * caller's transaction to hold the steps together.
 */
#include "rental/loans.h"

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"
#include "base/refusal.h"
#include "books/audit.h"
#include "ledger/transaction_locks.h"
#include "rental/loan_accounts.h"
#include "rental/loan_arithmetic.h"
#include "settings/segment_rule.h"

namespace quilby {

namespace {

// load_loan and loan_json read these columns by position, so a column added anywhere but at the
// end shifts their indexes; 18 is principal paid, 19 escrow held and 20 the year's interest.
// Parameter ?1 is the year as text and must be bound even where the interest is not used; ?2 is
// left for a caller's own WHERE. The coalesce calls turn the NULL sum of a loan without events
// into zero. Payments of $200.00 and $200.00 escrow and a payout of $150.00 leave $250.00 held.
constexpr const char* LOAN_COLUMNS =
    "SELECT l.id, l.property_tag, l.lender, l.description, l.loan_account_id, la.name, l.interest_account_id, "
    "ia.name, l.escrow_account_id, ea.name, l.original_cents, l.opening_cents, l.opening_on, l.rate_pct, "
    "l.payment_cents, l.escrow_cents, l.notes, l.is_active, "
    "(SELECT coalesce(sum(principal_cents), 0) FROM loan_payments WHERE loan_id = l.id AND kind = 'payment'), "
    "(SELECT coalesce(sum(CASE kind WHEN 'payment' THEN escrow_cents WHEN 'escrow_out' THEN -total_cents END), 0) "
    "   FROM loan_payments WHERE loan_id = l.id), "
    "(SELECT coalesce(sum(interest_cents), 0) FROM loan_payments WHERE loan_id = l.id AND kind = 'payment' "
    "   AND pay_date BETWEEN ?1 || '-01-01' AND ?1 || '-12-31') "
    "FROM loans l LEFT JOIN accounts la ON la.id = l.loan_account_id "
    "LEFT JOIN accounts ia ON ia.id = l.interest_account_id LEFT JOIN accounts ea ON ea.id = l.escrow_account_id ";

// Lists the loan's events of all years, oldest first; the id settles the order within a day. The
// LEFT JOIN keeps an event in the list even when its account has no matching row.
Json events_json(SQLite::Database& db, std::int64_t loan_id) {
  SQLite::Statement query(db,
                          "SELECT p.id, p.kind, p.pay_date, p.total_cents, p.interest_cents, p.principal_cents, "
                          "p.escrow_cents, p.account_id, a.name, p.notes, p.txn_id FROM loan_payments p "
                          "LEFT JOIN accounts a ON a.id = p.account_id WHERE p.loan_id = ? ORDER BY p.pay_date, p.id");
  query.bind(1, loan_id);
  Json events = Json::array();
  while (query.executeStep()) {
    events.push_back({{"id", query.getColumn(0).getInt64()},
                      {"kind", column_text(query.getColumn(1))},
                      {"pay_date", column_text(query.getColumn(2))},
                      {"total", from_cents(query.getColumn(3).getInt64())},
                      {"interest", from_cents(query.getColumn(4).getInt64())},
                      {"principal", from_cents(query.getColumn(5).getInt64())},
                      {"escrow", from_cents(query.getColumn(6).getInt64())},
                      {"account_id", column_json(query.getColumn(7))},
                      {"account_name", column_text(query.getColumn(8))},
                      {"notes", column_text(query.getColumn(9))},
                      {"txn_id", column_json(query.getColumn(10))}});
  }
  return events;
}

// The statement must already stand on a row of LOAN_COLUMNS, and this does not step it. The events
// are fetched with a separate statement, so list_loans can carry on with its own rows afterwards.
Json loan_json(SQLite::Database& db, SQLite::Statement& row, int year) {
  const std::int64_t id = row.getColumn(0).getInt64();
  const Cents opening = row.getColumn(11).getInt64();
  const double rate = row.getColumn(13).getDouble();
  const Cents payment = row.getColumn(14).getInt64();
  const Cents escrow = row.getColumn(15).getInt64();
  const Cents principal_paid = row.getColumn(18).getInt64();
  const Cents escrow_balance = row.getColumn(19).getInt64();
  // An opening balance of $100,000.00 with $1,500.00 principal paid leaves $98,500.00. load_loan
  // subtracts the same two columns, so the balance shown and the one payments are checked against
  // agree.
  const Cents balance = opening - principal_paid;
  // Can come back without a value, which the answer gives as null.
  const auto months = months_remaining(balance, rate, payment, escrow);
  return {{"id", id},
          {"property_tag", column_text(row.getColumn(1))},
          {"lender", column_text(row.getColumn(2))},
          {"description", column_text(row.getColumn(3))},
          {"loan_account_id", column_json(row.getColumn(4))},
          {"loan_account_name", column_json(row.getColumn(5))},
          {"interest_account_id", column_json(row.getColumn(6))},
          {"interest_account_name", column_json(row.getColumn(7))},
          {"escrow_account_id", column_json(row.getColumn(8))},
          {"escrow_account_name", column_json(row.getColumn(9))},
          {"original", from_cents(row.getColumn(10).getInt64())},
          {"opening", from_cents(opening)},
          {"opening_on", column_text(row.getColumn(12))},
          {"rate_pct", rate},
          {"payment", from_cents(payment)},
          {"payment_cents", payment},
          {"escrow", from_cents(escrow)},
          {"escrow_cents", escrow},
          {"notes", column_text(row.getColumn(16))},
          {"is_active", row.getColumn(17).getInt64()},
          {"balance", from_cents(balance)},
          {"balance_cents", balance},
          {"principal_paid", from_cents(principal_paid)},
          {"escrow_balance", from_cents(escrow_balance)},
          {"escrow_balance_cents", escrow_balance},
          {"interest_year", from_cents(row.getColumn(20).getInt64())},
          {"year", year},
          {"months_remaining", months ? Json(*months) : Json()},
          {"payments", events_json(db, id)}};
}

// Counts either kind of event, so an escrow payout alone also fixes the opening figures in
// update_loan and blocks delete_loan.
bool has_events(SQLite::Database& db, std::int64_t loan_id) {
  SQLite::Statement query(db, "SELECT 1 FROM loan_payments WHERE loan_id = ? LIMIT 1");
  query.bind(1, loan_id);
  return query.executeStep();
}

// The values an update falls back on and a deletion needs after the row is gone. opening_txn_id is
// empty when the loan was created without an opening entry.
struct StoredLoan {
  std::string lender, property_tag, opening_on;
  Cents opening_cents = 0, original_cents = 0;
  std::optional<std::int64_t> opening_txn_id;
};

// Also serves as the existence check: update_loan and delete_loan call it first, so an unknown id
// gets its 404 before anything is written.
StoredLoan stored_loan(SQLite::Database& db, std::int64_t id) {
  SQLite::Statement query(db,
                          "SELECT lender, property_tag, opening_on, opening_cents, original_cents, opening_txn_id "
                          "FROM loans WHERE id = ?");
  query.bind(1, id);
  if (!query.executeStep()) throw not_found(LOAN_NOT_FOUND);
  StoredLoan loan{column_text(query.getColumn(0)), column_text(query.getColumn(1)), column_text(query.getColumn(2)),
                  query.getColumn(3).getInt64(), query.getColumn(4).getInt64(), std::nullopt};
  // NULL has to be tested for, because SQLite reads it as the integer 0, which would pass for an
  // entry id.
  if (!query.getColumn(5).isNull()) loan.opening_txn_id = query.getColumn(5).getInt64();
  return loan;
}

}  // namespace

// The loan as the payment code needs it: native values in cents instead of JSON, and no list of
// events. It is a snapshot, so load it again after recording or removing an event.
LoanState load_loan(SQLite::Database& db, std::int64_t id) {
  SQLite::Statement query(db, std::string(LOAN_COLUMNS) + "WHERE l.id = ?2");
  query.bind(1, "0000");  // a year without payments: the year's interest is not wanted here
  query.bind(2, id);
  if (!query.executeStep()) throw not_found(LOAN_NOT_FOUND);
  LoanState loan;
  loan.id = id;
  loan.property_tag = column_text(query.getColumn(1));
  loan.lender = column_text(query.getColumn(2));
  loan.loan_account_id = query.getColumn(4).getInt64();
  loan.interest_account_id = query.getColumn(6).getInt64();
  // Left empty for a loan without an escrow account; escrow_account_of then supplies one at the
  // first payment with an escrow part.
  if (!query.getColumn(8).isNull()) loan.escrow_account_id = query.getColumn(8).getInt64();
  loan.rate_pct = query.getColumn(13).getDouble();
  loan.payment_cents = query.getColumn(14).getInt64();
  loan.escrow_cents = query.getColumn(15).getInt64();
  loan.balance_cents = query.getColumn(11).getInt64() - query.getColumn(18).getInt64();
  loan.escrow_balance_cents = query.getColumn(19).getInt64();
  return loan;
}

Json loan_object(SQLite::Database& db, std::int64_t id, int year) {
  SQLite::Statement query(db, std::string(LOAN_COLUMNS) + "WHERE l.id = ?2");
  query.bind(1, std::to_string(year));
  query.bind(2, id);
  if (!query.executeStep()) throw not_found(LOAN_NOT_FOUND);
  return loan_json(db, query, year);
}

// Closed loans are listed and counted in the totals too, since nothing here filters on is_active.
Json list_loans(SQLite::Database& db, int year) {
  SQLite::Statement query(db, std::string(LOAN_COLUMNS) + "ORDER BY l.property_tag, l.id");
  query.bind(1, std::to_string(year));
  Json loans = Json::array();
  Cents balance = 0;
  Cents escrow = 0;
  while (query.executeStep()) {
    loans.push_back(loan_json(db, query, year));
    // Added up from the fields in whole cents rather than the decimal ones, so no fractions build
    // up over many loans.
    balance += loans.back()["balance_cents"].get<Cents>();
    escrow += loans.back()["escrow_balance_cents"].get<Cents>();
  }
  return {{"year", year}, {"loans", loans}, {"total_balance", from_cents(balance)}, {"total_escrow", from_cents(escrow)}};
}

// The single way loan code posts to the ledger, for opening entries, payments and escrow payouts
// alike. As the entry gets no audit row from here, the caller has to write one for the loan.
std::int64_t post_loan_entry(SQLite::Database& db, const std::string& date, const std::string& description,
                             const std::string& notes, const std::string& property_tag,
                             const std::vector<PostingLine>& lines) {
  Posting posting{.date = date, .description = description, .notes = notes, .property_tag = property_tag,
                  .lines = lines};
  posting.audit = std::nullopt;  // the loan's own audit row records it
  return post_entry(db, posting);
}

std::int64_t create_loan(SQLite::Database& db, const LoanInput& input) {
  if (auto error = segment_error(db, input.property_tag)) throw bad_request(*error);
  // A given account must be of the right type, here a liability; without one the role's account is
  // used. Interest follows the same pattern with an expense account.
  const std::int64_t loan_account =
      input.loan_account_id ? chosen_account(db, *input.loan_account_id, "liability", "a liability account for the loan")
                            : loan_role_account(db, LOAN_ROLE);
  const std::int64_t interest_account =
      input.interest_account_id
          ? chosen_account(db, *input.interest_account_id, "expense", "an expense account for the interest")
          : loan_role_account(db, INTEREST_ROLE);
  std::optional<std::int64_t> escrow_account;
  // With neither an account nor a regular escrow amount, the loan is stored without an escrow
  // account.
  if (input.escrow_account_id) {
    escrow_account = chosen_account(db, *input.escrow_account_id, "asset", "an asset account for the escrow");
  } else if (input.terms.escrow_cents > 0) {
    escrow_account = loan_role_account(db, ESCROW_ROLE);
  }
  std::optional<std::int64_t> opening_txn;
  // The opening entry is optional and is posted when an equity account was given. For a
  // $100,000.00 loan it debits equity and credits the loan account by that amount, so the
  // liability starts at the opening balance.
  if (input.opening_entry_account_id) {
    const std::int64_t equity = chosen_account(db, *input.opening_entry_account_id, "equity",
                                               "an equity account to balance the opening entry");
    opening_txn = post_loan_entry(db, input.opening_on, "Opening balance — " + input.lender + " loan",
                                  "Loan balance brought onto the books", input.property_tag,
                                  {{.account_id = equity, .debit = input.terms.opening_cents},
                                   {.account_id = loan_account, .credit = input.terms.opening_cents}});
  }

  SQLite::Statement insert(db,
                           "INSERT INTO loans (property_tag, lender, description, loan_account_id, "
                           "interest_account_id, escrow_account_id, original_cents, opening_cents, opening_on, "
                           "rate_pct, payment_cents, escrow_cents, opening_txn_id, notes) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  insert.bind(1, input.property_tag);
  insert.bind(2, input.lender);
  insert.bind(3, input.description);
  insert.bind(4, loan_account);
  insert.bind(5, interest_account);
  // bind with just an index stores NULL, which is how a missing escrow account or opening entry is
  // told apart from a real id.
  if (escrow_account) insert.bind(6, *escrow_account); else insert.bind(6);
  insert.bind(7, input.terms.original_cents);
  insert.bind(8, input.terms.opening_cents);
  insert.bind(9, input.opening_on);
  insert.bind(10, input.terms.rate_pct);
  insert.bind(11, input.terms.payment_cents);
  insert.bind(12, input.terms.escrow_cents);
  if (opening_txn) insert.bind(13, *opening_txn); else insert.bind(13);
  insert.bind(14, input.notes);
  insert.exec();
  const std::int64_t id = db.getLastInsertRowid();
  audit(db, "create", "loan", id, input.lender + " loan, balance " + money_text(input.terms.opening_cents));
  return id;
}

// Blank fields are not treated alike. An empty lender or property tag, or an original amount of
// zero, keeps the stored value, while the description, notes, rate, payment and escrow are
// overwritten as sent, even with blanks or zeros.
void update_loan(SQLite::Database& db, std::int64_t id, const LoanInput& input) {
  const StoredLoan stored = stored_loan(db, id);
  std::string opening_on = stored.opening_on;
  Cents opening = stored.opening_cents;
  // Once events exist, the opening balance and date stay as stored, because payments were checked
  // against a balance that starts from them. New values are passed over without a refusal, so the
  // rest of the change still goes through.
  if (!has_events(db, id)) {
    // An empty date falls back to the stored one. A date that was sent is checked here rather than
    // on reading the body, since it matters just for a loan without events.
    opening_on = loan_balance_date(input.opening_on.empty() ? stored.opening_on : input.opening_on);
    // Zero or less keeps the stored balance: with $100,000.00 stored, sending 0 changes nothing
    // and sending $95,000.00 replaces it.
    if (input.terms.opening_cents > 0) opening = input.terms.opening_cents;
  }
  SQLite::Statement update(db,
                           "UPDATE loans SET lender = ?, property_tag = ?, description = ?, notes = ?, rate_pct = ?, "
                           "payment_cents = ?, escrow_cents = ?, original_cents = ?, opening_cents = ?, "
                           "opening_on = ?, is_active = ?, updated_at = datetime('now') WHERE id = ?");
  update.bind(1, input.lender.empty() ? stored.lender : input.lender);
  update.bind(2, input.property_tag.empty() ? stored.property_tag : input.property_tag);
  update.bind(3, input.description);
  update.bind(4, input.notes);
  update.bind(5, input.terms.rate_pct);
  update.bind(6, input.terms.payment_cents);
  update.bind(7, input.terms.escrow_cents);
  update.bind(8, input.terms.original_cents > 0 ? input.terms.original_cents : stored.original_cents);
  update.bind(9, opening);
  update.bind(10, opening_on);
  update.bind(11, input.is_active ? 1 : 0);
  update.bind(12, id);
  update.exec();
  // Names the lender as it was before the change, even when the update renames it.
  audit(db, "update", "loan", id, "Updated " + stored.lender + " loan");
}

// Refuses while events exist, since their rows and entries belong to this loan, and also when the
// opening entry is reconciled. Both checks come before the first DELETE.
void delete_loan(SQLite::Database& db, std::int64_t id) {
  const StoredLoan stored = stored_loan(db, id);
  if (has_events(db, id)) {
    throw conflict("This loan has payments recorded against it. Remove those first, or mark the loan closed instead.");
  }
  if (stored.opening_txn_id && is_reconciled(db, *stored.opening_txn_id)) {
    throw conflict("The opening entry for this loan has been reconciled, so it cannot be deleted.");
  }
  // The loan row refers to its opening entry, so the row goes first and the entry after it, using
  // the id read at the start.
  SQLite::Statement remove(db, "DELETE FROM loans WHERE id = ?");
  remove.bind(1, id);
  remove.exec();
  if (stored.opening_txn_id) remove_entry(db, *stored.opening_txn_id);
  audit(db, "delete", "loan", id, "Deleted " + stored.lender + " loan");
}

}  // namespace quilby
