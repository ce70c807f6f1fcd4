/*
 * Records security deposits and their later movements, each with a balanced two-line ledger entry
 * against the deposits control account. Receiving a deposit or adding a movement checks the input,
 * posts the entry, then stores a row that holds the entry's txn_id. Removal goes by that txn_id
 * and is refused once the entry is reconciled. Each change ends with an audit line filed under the
 * deposit's id. No function here opens a transaction, so a throw after the first write leaves the
 * undoing to the caller.
 */
#include "rental/deposit_changes.h"

#include <cctype>

#include <SQLiteCpp/Statement.h>

#include "base/refusal.h"
#include "books/audit.h"
#include "books/dates.h"
#include "ledger/posting.h"
#include "ledger/transaction_locks.h"
#include "settings/segment_rule.h"

namespace quilby {

namespace {

constexpr const char* NOT_FOUND = "Deposit not found.";

// 400 unless the id names an active account of `type`; `account_for` names it in the sentences.
void check_account(SQLite::Database& db, std::optional<std::int64_t> id, std::string_view type,
                   std::string_view account_for) {
  // An absent id gets its own sentence, and callers rely on it: once this function returns, the
  // optional holds a value.
  if (!id) throw bad_request("Choose " + std::string(account_for) + ".");
  SQLite::Statement query(db, "SELECT name, type FROM accounts WHERE id = ? AND is_active = 1");
  query.bind(1, *id);
  if (!query.executeStep()) throw bad_request("Unknown or inactive account.");
  const std::string account_type = query.getColumn(1).getString();
  // The type is compared after the lookup rather than in the SQL, so a wrong choice can be refused
  // by its name and type instead of as unknown.
  if (account_type != type) {
    throw bad_request("\"" + query.getColumn(0).getString() + "\" is a " + account_type + " account; this needs " +
                      std::string(account_for) + ".");
  }
}

// Turns a missing deposit into a 404, so callers can use the result without testing it.
Deposit existing(SQLite::Database& db, std::int64_t id) {
  std::optional<Deposit> deposit = load_deposit(db, id);
  if (!deposit) throw not_found(NOT_FOUND);
  return std::move(*deposit);
}

// The two lines of a movement's entry, debit first, with the deposit's Segment and reference.
std::int64_t post_movement(SQLite::Database& db, const Deposit& deposit, const std::string& date,
                           const std::string& description, const std::string& notes, std::int64_t debit_account,
                           std::int64_t credit_account, Cents amount) {
  // Both lines carry the same amount, which keeps the entry balanced. No audit is passed to the
  // posting; the callers write their own line with the txn_id in it.
  return post_entry(db, Posting{.date = date,
                                .description = description + " — " + deposit.who(),
                                .reference = deposit.reference,
                                .notes = notes,
                                .property_tag = deposit.property_tag,
                                .lines = {{.account_id = debit_account, .debit = amount},
                                          {.account_id = credit_account, .credit = amount}},
                                .audit = std::nullopt});
}

// Gives nullopt both for no id and for an id without a payee row, so the result can be stored as a
// reference to payees.
std::optional<std::int64_t> existing_payee(SQLite::Database& db, std::optional<std::int64_t> id) {
  if (!id) return std::nullopt;
  SQLite::Statement query(db, "SELECT 1 FROM payees WHERE id = ?");
  query.bind(1, *id);
  return query.executeStep() ? id : std::nullopt;
}

}  // namespace

Receipt receive_deposit(SQLite::Database& db, const DepositInput& input) {
  // Account and Segment are checked before the first write, so a refusal here leaves nothing to
  // undo.
  check_account(db, input.held_account_id, "asset", "the account the money went into");
  if (auto error = segment_error(db, input.property_tag)) throw bad_request(*error);

  // Filled just enough for post_movement, which takes the description, reference and Segment from
  // a Deposit; the stored row does not exist yet.
  Deposit deposit;
  deposit.tenant_name = input.tenant_name;
  deposit.unit = input.unit;
  deposit.property_tag = input.property_tag;
  deposit.reference = input.reference;
  const std::int64_t liability = control_account_id(db, DEPOSITS_CONTROL);
  // The money account is debited and the deposits liability credited: 500.00 received adds 50000
  // cents to both. The entry comes first because the row below stores its id.
  const std::int64_t txn = post_movement(db, deposit, input.received_on, "Security deposit", input.notes,
                                         input.held_account_id, liability, input.amount);

  // When no payee is found, parameter 1 stays unbound, which SQLite stores as NULL.
  SQLite::Statement insert(db,
                           "INSERT INTO security_deposits (tenant_id, tenant_name, property_tag, unit, received_on, "
                           "amount_cents, held_account_id, reference, notes, txn_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  // A tenant id that names no payee is only informational: it is dropped rather than refused.
  if (auto tenant = existing_payee(db, input.tenant_id)) insert.bind(1, *tenant);
  insert.bind(2, input.tenant_name);
  insert.bind(3, input.property_tag);
  insert.bind(4, input.unit);
  insert.bind(5, input.received_on);
  insert.bind(6, input.amount);
  insert.bind(7, input.held_account_id);
  insert.bind(8, input.reference);
  insert.bind(9, input.notes);
  insert.bind(10, txn);
  insert.exec();
  // Taken before the audit call, since another insert on this connection would change it.
  const std::int64_t id = db.getLastInsertRowid();
  audit(db, "create", "security_deposit", id,
        "Deposit received from " + input.tenant_name + " (" + money_text(input.amount) + ")", {{"txn_id", txn}});
  return {id, txn};
}

// Changes descriptive fields alone. Amount, date, account and Segment stay as received, and the
// entry already posted is not rewritten; later movements pick up the new reference.
void edit_deposit(SQLite::Database& db, std::int64_t id, const DepositEdit& edit) {
  const Deposit deposit = existing(db, id);
  // A blank name keeps the old one, so a deposit does not lose the tenant it is held for.
  const std::string name = edit.tenant_name.empty() ? deposit.tenant_name : edit.tenant_name;
  SQLite::Statement update(db,
                           "UPDATE security_deposits SET tenant_name = ?, unit = ?, reference = ?, notes = ?, "
                           "updated_at = ? WHERE id = ?");
  update.bind(1, name);
  update.bind(2, edit.unit);
  update.bind(3, edit.reference);
  update.bind(4, edit.notes);
  update.bind(5, utc_timestamp());
  update.bind(6, id);
  update.exec();
  audit(db, "update", "security_deposit", id, "Updated deposit for " + name);
}

void delete_deposit(SQLite::Database& db, std::int64_t id) {
  const Deposit deposit = existing(db, id);
  // Movements have entries of their own that deleting the deposit would not remove, so they must
  // be taken off one by one first.
  SQLite::Statement movements(db, "SELECT 1 FROM deposit_events WHERE deposit_id = ? LIMIT 1");
  movements.bind(1, id);
  if (movements.executeStep()) throw conflict("This deposit has refunds or other activity against it. Remove those first.");
  // Both refusals come before the first write. A deposit without a txn_id has no entry to test,
  // and below just its row goes.
  if (deposit.txn_id && is_reconciled(db, *deposit.txn_id)) {
    throw conflict("The entry for this deposit has been reconciled against a bank statement, so it cannot be deleted. "
                   "Record a correcting entry instead.");
  }
  // The row goes before the entry, so no stored deposit names an entry that is already gone.
  SQLite::Statement remove(db, "DELETE FROM security_deposits WHERE id = ?");
  remove.bind(1, id);
  remove.exec();
  if (deposit.txn_id) remove_entry(db, *deposit.txn_id);
  audit(db, "delete", "security_deposit", id,
        "Deleted deposit for " + deposit.tenant_name + " (" + money_text(deposit.amount) + ") and reversed its entry");
}

std::int64_t add_deposit_event(SQLite::Database& db, std::int64_t deposit_id, const EventInput& input) {
  // read_event_body has refused unknown kinds, so a body read there gives a non-null pointer; any
  // other caller must set it too.
  const DepositKind& kind = *input.kind;
  const Deposit deposit = existing(db, deposit_id);
  // The kind decides which type of account is accepted and how the refusal words it.
  check_account(db, input.account_id, kind.account_type, kind.account_for);
  // Kinds with a negative sign draw the deposit down, so they are limited to what is held: with
  // 300.00 held, 300.00 passes and 300.01 is refused. Kinds with a positive sign have no upper
  // limit here.
  if (kind.sign < 0 && input.amount > deposit.held()) {
    throw bad_request("Only $" + money_text(deposit.held()) + " of this deposit is still held.");
  }

  const std::int64_t liability = control_account_id(db, DEPOSITS_CONTROL);
  const std::int64_t other = *input.account_id;
  const std::string description(kind.description);
  // A positive sign debits the chosen account and credits the liability, as on receipt. A negative
  // sign swaps the two, so a 200.00 refund debits the liability and credits the account the money
  // leaves.
  const std::int64_t txn =
      kind.sign > 0 ? post_movement(db, deposit, input.event_date, description, input.notes, other, liability, input.amount)
                    : post_movement(db, deposit, input.event_date, description, input.notes, liability, other, input.amount);

  SQLite::Statement insert(db,
                           "INSERT INTO deposit_events (deposit_id, kind, event_date, amount_cents, account_id, notes, "
                           "txn_id) VALUES (?, ?, ?, ?, ?, ?, ?)");
  insert.bind(1, deposit_id);
  insert.bind(2, std::string(kind.key));
  insert.bind(3, input.event_date);
  insert.bind(4, input.amount);
  insert.bind(5, other);
  insert.bind(6, input.notes);
  insert.bind(7, txn);
  insert.exec();
  const std::int64_t id = db.getLastInsertRowid();
  // The movement lives in its own table, so the deposit's updated_at has to be moved by hand to
  // show the change.
  SQLite::Statement touch(db, "UPDATE security_deposits SET updated_at = ? WHERE id = ?");
  touch.bind(1, utc_timestamp());
  touch.bind(2, deposit_id);
  touch.exec();
  audit(db, "create", "security_deposit", deposit_id,
        std::string(kind.label) + " " + money_text(input.amount) + " — " + deposit.who(), {{"txn_id", txn}});
  return id;
}

void remove_deposit_event(SQLite::Database& db, std::int64_t deposit_id, std::int64_t event_id) {
  // Matching on both ids means a movement of another deposit gives the same 404 as one that does
  // not exist.
  SQLite::Statement row(db, "SELECT kind, amount_cents, txn_id FROM deposit_events WHERE id = ? AND deposit_id = ?");
  row.bind(1, event_id);
  row.bind(2, deposit_id);
  if (!row.executeStep()) throw not_found("That entry no longer exists.");
  // Kind, amount and entry id are copied out before the DELETE, because the audit sentence and
  // remove_entry need them afterwards.
  const std::string kind = row.getColumn(0).getString();
  const Cents amount = row.getColumn(1).getInt64();
  const std::optional<std::int64_t> txn =
      row.getColumn(2).isNull() ? std::nullopt : std::optional(row.getColumn(2).getInt64());
  // Checked before the DELETE, so a reconciled entry keeps its movement row as well.
  if (txn && is_reconciled(db, *txn)) {
    throw conflict("This entry has been reconciled against a bank statement, so it cannot be removed. Record a "
                   "correcting entry instead.");
  }
  SQLite::Statement remove(db, "DELETE FROM deposit_events WHERE id = ?");
  remove.bind(1, event_id);
  remove.exec();
  if (txn) remove_entry(db, *txn);
  const DepositKind* known = deposit_kind(kind);
  // A stored kind that deposit_kind does not know can still be removed; its raw key then stands in
  // for the label. Lower-cased because it falls mid-sentence.
  std::string label = known ? std::string(known->label) : kind;
  for (char& c : label) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  audit(db, "delete", "security_deposit", deposit_id,
        "Removed " + label + " of " + money_text(amount) + " and reversed its entry");
}

}  // namespace quilby
