/*
 * Closes an account's statement and reopens it again. Finishing runs its checks of account, date
 * order, eligibility and balance before anything is written, then inserts the reconciliation row
 * and stamps its id on the chosen lines. Undoing takes that id off and deletes the row. The two
 * are tied by the bank-posted snapshot: finishing sets the cleared flag on every chosen line, so
 * the snapshot is what tells undo which of them had the flag before.
 */
#include "reconcile/reconciliations.h"

#include <set>

#include <SQLiteCpp/Statement.h>

#include "base/refusal.h"
#include "books/audit.h"
#include "reconcile/opening_balance.h"
#include "reconcile/reconcile_views.h"

namespace quilby {

namespace {

constexpr const char* NOT_ELIGIBLE =
    "One or more selected lines are not eligible (wrong account, already reconciled, already counted in the opening "
    "balance, or dated after the statement date). Refresh the reconcile screen and try again.";
constexpr const char* LINES_CHANGED = "Reconciliation aborted: lines changed while reconciling. Please retry.";

// Refuses a statement dated on or before the latest one, the same date included because of the >=.
// MAX without GROUP BY gives one row even when nothing matches, so a NULL column, not a missing
// row, means the date is free. The comparison is on the stored text, which is why the date has to
// be canonical.
void refuse_unless_after_latest(SQLite::Database& db, std::int64_t account_id, const std::string& statement_date) {
  SQLite::Statement latest(db,
                           "SELECT MAX(statement_date) FROM reconciliations WHERE account_id = ? AND statement_date >= ?");
  latest.bind(1, account_id);
  latest.bind(2, statement_date);
  if (latest.executeStep() && !latest.getColumn(0).isNull()) {
    throw conflict("This account is already reconciled through " + latest.getColumn(0).getString() +
                   ". The statement date must be after that (or undo that reconciliation first).");
  }
}

Json id_array(const std::set<std::int64_t>& ids) {
  Json out = Json::array();
  for (std::int64_t id : ids) out.push_back(id);
  return out;
}

// Parses with exceptions turned off: malformed text gives a discarded value, which is not an
// array, so the result is empty instead of a throw. Elements that are not integers are skipped.
std::vector<std::int64_t> ids_in(const std::string& json_text) {
  const Json parsed = Json::parse(json_text, nullptr, false);
  std::vector<std::int64_t> ids;
  if (!parsed.is_array()) return ids;
  for (const Json& value : parsed) {
    if (value.is_number_integer()) ids.push_back(value.get<std::int64_t>());
  }
  return ids;
}

}  // namespace

std::string plain_amount(Cents cents) {
  std::string text = money_text(cents);
  std::erase(text, ',');
  return text;
}

std::int64_t finish_reconciliation(SQLite::Database& db, const FinishInput& input) {
  if (!account_row(db, input.account_id)) throw not_found("Account not found");
  refuse_unless_after_latest(db, input.account_id, input.statement_date);
  const OpeningBalance opening = opening_balance(db, input.account_id, input.statement_date);

  // The set drops repeated ids, so the counts compared below are of distinct lines: 7, 7, 9 counts
  // as two. With the raw list a repeat would look like an ineligible line.
  const std::set<std::int64_t> selected(input.cleared_line_ids.begin(), input.cleared_line_ids.end());
  // With no previous reconciliation this stays empty, and candidate_lines then leaves out no
  // bank-posted line.
  const auto carried = opening.previous ? std::optional(opening.previous->statement_date) : std::nullopt;
  Cents cleared = opening.balance;
  std::size_t eligible = 0;
  Json outstanding = Json::array();
  std::set<std::int64_t> bank_posted;
  // One pass splits the candidates: chosen lines move the balance, the others go into the
  // outstanding snapshot. Debits add and credits subtract, so an opening balance of 100000 cents
  // with a chosen debit of 25000 and a chosen credit of 4000 ends at 121000.
  for (const StatementLine& line : candidate_lines(db, input.account_id, input.statement_date, carried)) {
    if (selected.contains(line.line_id)) {
      ++eligible;
      cleared = add_cents(cleared, subtract_cents(line.debit, line.credit));
      // Noted before the update below sets the flag on every chosen line, after which the two
      // kinds could not be told apart.
      if (line.cleared) bank_posted.insert(line.line_id);
    } else {
      outstanding.push_back(snapshot_line_json(line));
    }
  }
  // An id that is not among the candidates is never counted, so a shortfall here means at least
  // one chosen line may not be on this statement.
  if (eligible != selected.size()) throw conflict(NOT_ELIGIBLE);
  if (cleared != input.statement_balance) {
    throw conflict("Cleared balance (" + plain_amount(cleared) + ") does not equal the statement balance (" +
                   plain_amount(input.statement_balance) + "). Reconciliation not saved.");
  }

  SQLite::Statement insert(db,
                           "INSERT INTO reconciliations (account_id, statement_date, statement_balance_cents, "
                           "beginning_balance_cents, cleared_balance_cents, outstanding_snapshot, "
                           "bank_posted_snapshot) VALUES (?, ?, ?, ?, ?, ?, ?)");
  insert.bind(1, input.account_id);
  insert.bind(2, input.statement_date);
  insert.bind(3, input.statement_balance);
  insert.bind(4, opening.balance);
  insert.bind(5, cleared);
  insert.bind(6, outstanding.dump());
  insert.bind(7, id_array(bank_posted).dump());
  insert.exec();
  // Read straight after the insert, since another insert on this connection would replace the
  // value.
  const std::int64_t id = db.getLastInsertRowid();

  // The update repeats the account, open and date conditions, so a line that no longer meets them
  // is left alone. The number of rows changed must then equal the number chosen; a smaller one
  // raises the conflict.
  SQLite::Statement mark(db,
                         "UPDATE transaction_lines SET cleared = 1, reconciliation_id = ?1 "
                         "WHERE id IN (SELECT value FROM json_each(?2)) AND account_id = ?3 "
                         "AND reconciliation_id IS NULL "
                         "AND transaction_id IN (SELECT id FROM transactions WHERE date <= ?4)");
  mark.bind(1, id);
  mark.bind(2, id_array(selected).dump());
  mark.bind(3, input.account_id);
  mark.bind(4, input.statement_date);
  if (static_cast<std::size_t>(mark.exec()) != selected.size()) throw conflict(LINES_CHANGED);

  audit(db, "create", "reconciliation", id,
        "account " + std::to_string(input.account_id) + " through " + input.statement_date,
        {{"statement_balance", from_cents(input.statement_balance)}, {"cleared_line_ids", input.sent_line_ids}});
  return id;
}

// Works only on the account's newest reconciliation. The account, date and snapshot are copied out
// of the row first, because the later steps and the audit text need them once the row is gone.
void undo_reconciliation(SQLite::Database& db, std::int64_t id) {
  SQLite::Statement row(db,
                        "SELECT account_id, statement_date, COALESCE(bank_posted_snapshot, '') FROM reconciliations "
                        "WHERE id = ?");
  row.bind(1, id);
  if (!row.executeStep()) throw not_found("Reconciliation not found.");
  const std::int64_t account_id = row.getColumn(0).getInt64();
  const std::string statement_date = row.getColumn(1).getString();
  const std::vector<std::int64_t> bank_posted = ids_in(row.getColumn(2).getString());

  SQLite::Statement newer(db,
                          "SELECT MAX(statement_date) FROM reconciliations WHERE account_id = ? AND statement_date > ?");
  newer.bind(1, account_id);
  newer.bind(2, statement_date);
  if (newer.executeStep() && !newer.getColumn(0).isNull()) {
    throw conflict("A newer reconciliation (through " + newer.getColumn(0).getString() +
                   ") exists for this account. Undo reconciliations newest-first.");
  }

  // The order matters: this clears the flag on every line of the reconciliation, and the next
  // statement sets it again on those that were bank-posted before. The other way round, the
  // restore would match none of them, as it skips lines that still carry a reconciliation id.
  SQLite::Statement reopen(db, "UPDATE transaction_lines SET cleared = 0, reconciliation_id = NULL "
                               "WHERE reconciliation_id = ?");
  reopen.bind(1, id);
  reopen.exec();
  SQLite::Statement restore(db,
                            "UPDATE transaction_lines SET cleared = 1 "
                            "WHERE id IN (SELECT value FROM json_each(?)) AND reconciliation_id IS NULL");
  restore.bind(1, Json(bank_posted).dump());
  restore.exec();
  SQLite::Statement remove(db, "DELETE FROM reconciliations WHERE id = ?");
  remove.bind(1, id);
  remove.exec();
  audit(db, "delete", "reconciliation", id,
        "undo reconciliation of account " + std::to_string(account_id) + " through " + statement_date);
}

}  // namespace quilby
