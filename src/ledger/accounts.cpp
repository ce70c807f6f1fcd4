/*
 * Keeps the accounts table and works out what the check-writing screen needs. Create and change
 * pass the same validation, then write through a helper that turns a duplicate code into a refusal
 * the user can read. Accounts are never deleted here: retiring clears is_active, which drops them
 * from the list while a lookup by id still finds them. The next check number comes from a short
 * walk down the highest numbers, with a full query over the account's own payments as the
 * fallback.
 */
#include "ledger/accounts.h"

#include <algorithm>
#include <cctype>

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include "base/refusal.h"
#include "base/text.h"
#include "ledger/running_balance.h"
#include "ledger/schedule_e_lines.h"

namespace quilby {

namespace {

// read_account fetches these by position, so a column added or moved here must be matched there.
constexpr const char* ACCOUNT_COLUMNS =
    "id, code, name, type, description, is_active, created_at, parent_id, schedule_e_line, is_bank";

// Built from ACCOUNT_TYPES, so the sentence follows the array when a class is added.
std::string type_message() {
  std::string message = "Account type must be one of ";
  for (size_t i = 0; i < ACCOUNT_TYPES.size(); ++i) {
    message += (i ? ", " : "");
    message += ACCOUNT_TYPES[i];
  }
  return message + ".";
}

Account read_account(SQLite::Statement& row) {
  Account a;
  a.id = row.getColumn(0).getInt64();
  a.code = row.getColumn(1).getString();
  a.name = row.getColumn(2).getString();
  a.type = row.getColumn(3).getString();
  a.description = row.getColumn(4).getString();
  a.is_active = row.getColumn(5).getInt() != 0;
  a.created_at = row.getColumn(6).getString();
  // SQLite reads a NULL integer as 0, so without this test a top-level account would seem to have
  // parent 0.
  if (!row.getColumn(7).isNull()) a.parent_id = row.getColumn(7).getInt64();
  a.schedule_e_line = row.getColumn(8).getString();
  a.is_bank = row.getColumn(9).getInt() != 0;
  return a;
}

// Validation shared by create and change, in the order the user sees the refusals.
void validate(SQLite::Database& db, const AccountInput& input) {
  if (trimmed(input.code).empty()) throw bad_request("An account code is required.");
  if (trimmed(input.name).empty()) throw bad_request("An account name is required.");
  if (!is_account_type(input.type)) throw bad_request(type_message());
  if (input.parent_id) {
    SQLite::Statement query(db, "SELECT 1 FROM accounts WHERE id = ?");
    query.bind(1, *input.parent_id);
    if (!query.executeStep()) throw bad_request("Parent account " + std::to_string(*input.parent_id) + " not found.");
  }
}

// The bind call without a value stores NULL, which is how a top-level account is kept.
void bind_parent(SQLite::Statement& statement, int index, const std::optional<std::int64_t>& parent_id) {
  if (parent_id) {
    statement.bind(index, *parent_id);
  } else {
    statement.bind(index);
  }
}

// Runs a write; the only unique column of accounts besides the key is the code.
void execute_unique_code(SQLite::Statement& statement, const std::string& code) {
  try {
    statement.exec();
  } catch (const SQLite::Exception& e) {
    // The extended code sets a duplicate apart from other constraint failures, which are passed on
    // unchanged.
    if (e.getExtendedErrorCode() == SQLITE_CONSTRAINT_UNIQUE) {
      throw bad_request("Account code " + code + " already exists");
    }
    throw;
  }
}

}  // namespace

bool is_account_type(std::string_view type) {
  return std::find(ACCOUNT_TYPES.begin(), ACCOUNT_TYPES.end(), type) != ACCOUNT_TYPES.end();
}

// Multiplying debits minus credits by this makes a normal balance positive: a liability with 100
// credited gives -100, times -1 is 100.
int normal_sign(std::string_view type) {
  return type == "liability" || type == "equity" || type == "income" ? -1 : 1;
}

bool may_be_bank(std::string_view type) { return type == "asset"; }

std::vector<Account> list_accounts(SQLite::Database& db) {
  // Text order puts code "1000" before "200".
  SQLite::Statement query(db, std::string("SELECT ") + ACCOUNT_COLUMNS +
                                  " FROM accounts WHERE is_active = 1 AND name <> ? ORDER BY code");
  query.bind(1, std::string(SPLIT_ACCOUNT_NAME));
  std::vector<Account> accounts;
  while (query.executeStep()) accounts.push_back(read_account(query));
  return accounts;
}

// Unlike list_accounts, this also returns inactive accounts and the split marker.
std::optional<Account> find_account(SQLite::Database& db, std::int64_t id) {
  SQLite::Statement query(db, std::string("SELECT ") + ACCOUNT_COLUMNS + " FROM accounts WHERE id = ?");
  query.bind(1, id);
  if (!query.executeStep()) return std::nullopt;
  return read_account(query);
}

void create_account(SQLite::Database& db, const AccountInput& input) {
  validate(db, input);
  SQLite::Statement insert(db,
                           "INSERT INTO accounts (code, name, type, description, parent_id, is_bank) "
                           "VALUES (?, ?, ?, ?, ?, ?)");
  insert.bind(1, input.code);
  insert.bind(2, input.name);
  insert.bind(3, input.type);
  insert.bind(4, input.description);
  bind_parent(insert, 5, input.parent_id);
  // A bank flag sent for another class is stored as 0 without a refusal.
  insert.bind(6, may_be_bank(input.type) && input.is_bank.value_or(false) ? 1 : 0);
  execute_unique_code(insert, input.code);
}

void update_account(SQLite::Database& db, std::int64_t id, const AccountInput& input) {
  validate(db, input);
  std::optional<std::string> line;
  if (input.schedule_e_line) {
    // Text of blanks only becomes "", which skips the key check and clears the stored line.
    line = std::string(trimmed(*input.schedule_e_line));
    if (!line->empty() && !is_schedule_e_line_key(*line)) throw bad_request("Unknown Schedule E line: " + *line);
  }
  // A type other than asset clears the bank flag whatever the request says.
  SQLite::Statement update(db, R"sql(
    UPDATE accounts SET code = ?1, name = ?2, type = ?3, description = ?4, parent_id = ?5,
      schedule_e_line = CASE WHEN ?6 THEN ?7 ELSE schedule_e_line END,
      is_bank = CASE WHEN ?8 = 0 THEN 0 WHEN ?9 IS NULL THEN is_bank ELSE ?9 END
    WHERE id = ?10)sql");
  update.bind(1, input.code);
  update.bind(2, input.name);
  update.bind(3, input.type);
  update.bind(4, input.description);
  bind_parent(update, 5, input.parent_id);
  // This tells whether a line was sent at all, so that an empty ?7 can mean clear and not keep.
  update.bind(6, line.has_value() ? 1 : 0);
  update.bind(7, line.value_or(""));
  // With 0 here the flag is cleared, as when an asset becomes an expense. With 1, a NULL in ?9
  // keeps the stored flag.
  update.bind(8, may_be_bank(input.type) ? 1 : 0);
  if (input.is_bank) {
    update.bind(9, *input.is_bank ? 1 : 0);
  } else {
    update.bind(9);
  }
  update.bind(10, id);
  execute_unique_code(update, input.code);
  // SQLite counts a matched row even when its values stay the same, so 0 means that no account has
  // this id.
  if (db.getChanges() == 0) throw not_found("Account not found.");
}

void retire_account(SQLite::Database& db, std::int64_t id) {
  SQLite::Statement lines(db, "SELECT EXISTS (SELECT 1 FROM transaction_lines WHERE account_id = ?)");
  lines.bind(1, id);
  // SELECT EXISTS yields exactly one row, 0 or 1, so there is always a column to read.
  lines.executeStep();
  if (lines.getColumn(0).getInt() != 0) {
    throw bad_request("This account has transactions and cannot be deleted. You can deactivate it instead.");
  }
  SQLite::Statement retire(db, "UPDATE accounts SET is_active = 0 WHERE id = ?");
  retire.bind(1, id);
  retire.exec();
}

namespace {

// A check number is 1 to 9 digits; these fixed texts match idx_t_check_number.
constexpr const char* CHECK_NUMBER = "length(reference) BETWEEN 1 AND 9 AND reference NOT GLOB '*[^0-9]*'";
// Probes of the highest numbers before the account's own payments are read instead.
constexpr int CHECK_PROBES = 2000;

// The highest check number among the payments (entries crediting the
// account), 0 when there is none. The numbers are walked from the highest
// down, which finds a busy account's last check at once.
std::int64_t highest_check(SQLite::Database& db, std::int64_t id) {
  // With leading zeros stripped, a longer text is the larger number, and equal lengths compare
  // correctly as text. So "0099" counts as "99" and comes after "100".
  SQLite::Statement walk(db, std::string("SELECT id, CAST(reference AS INTEGER) FROM transactions WHERE ") +
                                 CHECK_NUMBER + " ORDER BY length(ltrim(reference, '0')) DESC, "
                                 "ltrim(reference, '0') DESC LIMIT ?");
  walk.bind(1, CHECK_PROBES);
  SQLite::Statement pays(db, "SELECT 1 FROM transaction_lines WHERE transaction_id = ? AND account_id = ? AND credit > 0");
  int probes = 0;
  while (walk.executeStep()) {
    ++probes;
    // SQLite refuses new bindings on a statement that is still stepping, so it is reset before
    // each probe.
    pays.reset();
    pays.bind(1, walk.getColumn(0).getInt64());
    pays.bind(2, id);
    // The walk descends, so the first number that pays from this account is its highest.
    if (pays.executeStep()) return walk.getColumn(1).getInt64();
  }
  // Ending before the limit means that every check number was probed and none belongs to this
  // account. At 2000 probes lower numbers may remain, so the full query decides.
  if (probes < CHECK_PROBES) return 0;
  SQLite::Statement query(db, std::string("SELECT MAX(CAST(reference AS INTEGER)) FROM transactions "
                                          "WHERE id IN (SELECT transaction_id FROM transaction_lines "
                                          "WHERE account_id = ? AND credit > 0) AND ") + CHECK_NUMBER);
  query.bind(1, id);
  query.executeStep();
  // MAX over no rows still returns one row, holding NULL.
  return query.getColumn(0).isNull() ? 0 : query.getColumn(0).getInt64();
}

}  // namespace

CheckInfo account_check_info(SQLite::Database& db, std::int64_t id) {
  // Checked first, so that an unknown id is refused and not shown with a balance.
  if (!find_account(db, id)) throw not_found("Account not found.");
  CheckInfo info;
  info.balance = account_balance(db, id);
  const std::int64_t highest = highest_check(db, id);
  // A highest check of 1041 gives "1042". Leading zeros are not carried over, so "0099" gives
  // "100". A result of 0 leaves next_check empty.
  if (highest > 0) info.next_check = std::to_string(highest + 1);
  return info;
}

}  // namespace quilby
