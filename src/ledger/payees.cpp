/*
 * Turns request bodies into payee rows, and rows back into native values. A body first passes
 * through payee_input, which refuses wrongly typed fields without touching the database;
 * create_payee and update_payee then look up the default account, bind the fields through one
 * shared binder and append an audit row. Reads share one SELECT, whose column order read_payee
 * relies on. Whether a name is taken is decided by the table's unique constraint when the write
 * runs, not by a lookup beforehand.
 */
#include "ledger/payees.h"

#include <algorithm>

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include "base/json_fields.h"
#include "base/refusal.h"
#include "base/text.h"
#include "books/audit.h"

namespace quilby {

namespace {

// read_payee reads these columns by position, so adding or moving one means renumbering there. The
// LEFT JOIN keeps payees without a default account; their account code and name come back NULL.
constexpr const char* PAYEE_SELECT =
    "SELECT p.id, p.name, p.default_account_id, p.notes, p.is_active, p.role, p.default_terms, "
    "p.contact, p.addr1, p.addr2, p.city, p.state, p.zip, p.country, p.phone, p.tax_id, p.is_1099, "
    "a.code, a.name FROM payees p LEFT JOIN accounts a ON a.id = p.default_account_id ";

std::optional<std::string> optional_text(SQLite::Statement& row, int index) {
  if (row.getColumn(index).isNull()) return std::nullopt;
  return row.getColumn(index).getString();
}

Payee read_payee(SQLite::Statement& row) {
  Payee p;
  p.id = row.getColumn(0).getInt64();
  p.name = row.getColumn(1).getString();
  if (!row.getColumn(2).isNull()) p.default_account_id = row.getColumn(2).getInt64();
  p.notes = row.getColumn(3).getString();
  p.is_active = row.getColumn(4).getInt() != 0;
  p.role = optional_text(row, 5);
  p.default_terms = row.getColumn(6).getString();
  // The contact fields fill columns 7 to 15 in the order of PAYEE_ADDRESS_FIELDS: zip has index 5,
  // so it comes from column 12.
  for (size_t i = 0; i < p.address.size(); ++i) p.address[i] = row.getColumn(7 + static_cast<int>(i)).getString();
  p.is_1099 = row.getColumn(16).getInt() != 0;
  p.default_account_code = optional_text(row, 17);
  p.default_account_name = optional_text(row, 18);
  return p;
}

// Absent, null, 0 and '' mean no default account; an integer or digits name one.
std::optional<std::int64_t> default_account_field(const Json& body) {
  auto it = body.find("default_account_id");
  if (it == body.end() || it->is_null() || (it->is_string() && it->get_ref<const std::string&>().empty())) {
    return std::nullopt;
  }
  // Booleans are ruled out before whole_number sees them, so true is refused rather than taken for
  // an account id.
  const std::optional<std::int64_t> id = it->is_boolean() ? std::nullopt : whole_number(*it);
  if (!id || *id < 0) throw bad_request("The default account must be an account id.");
  if (*id == 0) return std::nullopt;
  return id;
}

// Contact fields are converted to text, so a ZIP code sent as a number keeps its digits.
std::string address_field(const Json& body, std::string_view key) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return {};
  if (it->is_string()) return trimmed(it->get_ref<const std::string&>());
  // The number 10001 becomes the text "10001"; booleans, arrays and objects fall through to the
  // refusal.
  if (it->is_number()) return it->dump();
  throw bad_request("The payee's " + std::string(key) + " must be text.");
}

bool flag_field(const Json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return false;
  if (it->is_boolean()) return it->get<bool>();
  // The integers 1 and 0 are accepted as true and false; 2, 1.0 and the text "true" are refused.
  if (it->is_number_integer() && (*it == 0 || *it == 1)) return *it == 1;
  throw bad_request("The 1099 flag is_1099 must be true or false.");
}

// Asks only that the default account exists, not that it is active. Without a default account no
// query runs.
void check(SQLite::Database& db, const PayeeInput& input) {
  if (input.name.empty()) throw bad_request("Payee name is required");
  if (!input.default_account_id) return;
  SQLite::Statement query(db, "SELECT 1 FROM accounts WHERE id = ?");
  query.bind(1, *input.default_account_id);
  if (!query.executeStep()) {
    throw bad_request("Default account " + std::to_string(*input.default_account_id) + " not found.");
  }
}

// Binds the editable fields to parameters 1 to 14, in the column order of the insert and the update.
void bind_fields(SQLite::Statement& statement, const PayeeInput& input) {
  statement.bind(1, input.name);
  if (input.default_account_id) {
    statement.bind(2, *input.default_account_id);
  } else {
    statement.bind(2);
  }
  statement.bind(3, input.notes);
  // The contact fields take parameters 4 to 12, so zip, at index 5, is parameter 9. Both
  // statements must list the columns in this order.
  for (size_t i = 0; i < input.address.size(); ++i) statement.bind(4 + static_cast<int>(i), input.address[i]);
  statement.bind(13, input.is_1099 ? 1 : 0);
  if (input.role) {
    statement.bind(14, *input.role);
  } else {
    statement.bind(14);
  }
}

// Runs the write; the name is the only unique column besides the key.
int execute_unique_name(SQLite::Statement& statement, const std::string& name) {
  try {
    return statement.exec();
  } catch (const SQLite::Exception& e) {
    // Only the extended code tells a duplicate name from other constraint failures, which are
    // rethrown unchanged.
    if (e.getExtendedErrorCode() == SQLITE_CONSTRAINT_UNIQUE) throw bad_request("Payee \"" + name + "\" already exists");
    throw;
  }
}

}  // namespace

std::optional<std::string> payee_role(const Json& requested) {
  if (!requested.is_string()) return std::nullopt;
  const std::string& role = requested.get_ref<const std::string&>();
  // The match is exact: "Vendor" or "vendor " yields no role, and no refusal either.
  if (std::find(PAYEE_ROLES.begin(), PAYEE_ROLES.end(), role) == PAYEE_ROLES.end()) return std::nullopt;
  return role;
}

PayeeInput payee_input(const Json& body) {
  PayeeInput input;
  auto name = body.find("name");
  if (name != body.end() && !name->is_null()) {
    if (!name->is_string()) throw bad_request("Payee name must be text.");
    input.name = trimmed(name->get_ref<const std::string&>());
  }
  input.default_account_id = default_account_field(body);
  auto notes = body.find("notes");
  if (notes != body.end() && !notes->is_null()) {
    if (!notes->is_string()) throw bad_request("Payee notes must be text.");
    // Notes keep their surrounding blanks, unlike the name and the contact fields.
    input.notes = notes->get<std::string>();
  }
  for (size_t i = 0; i < PAYEE_ADDRESS_FIELDS.size(); ++i) input.address[i] = address_field(body, PAYEE_ADDRESS_FIELDS[i]);
  input.is_1099 = flag_field(body, "is_1099");
  auto role = body.find("role");
  // An absent role stays empty and is bound as NULL, so an update without one clears the stored
  // role. The other fields work alike: an update replaces them all.
  if (role != body.end()) input.role = payee_role(*role);
  return input;
}

std::vector<Payee> list_payees(SQLite::Database& db) {
  // The id settles the order of names that differ only in case, such as "Acme" and "ACME".
  SQLite::Statement query(db, std::string(PAYEE_SELECT) + "WHERE p.is_active = 1 ORDER BY p.name COLLATE NOCASE, p.id");
  std::vector<Payee> list;
  while (query.executeStep()) list.push_back(read_payee(query));
  return list;
}

std::optional<Payee> find_payee(SQLite::Database& db, std::int64_t id) {
  // No filter on is_active here, so a retired payee is still found by its id.
  SQLite::Statement query(db, std::string(PAYEE_SELECT) + "WHERE p.id = ?");
  query.bind(1, id);
  if (!query.executeStep()) return std::nullopt;
  return read_payee(query);
}

std::int64_t create_payee(SQLite::Database& db, const PayeeInput& input) {
  check(db, input);
  SQLite::Statement insert(db,
                           "INSERT INTO payees (name, default_account_id, notes, contact, addr1, addr2, city, state, "
                           "zip, country, phone, tax_id, is_1099, role) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  bind_fields(insert, input);
  execute_unique_name(insert, input.name);
  // Read before audit runs, because the audit row is an insert too and would replace the last row
  // id.
  const std::int64_t id = db.getLastInsertRowid();
  audit(db, "create", "payee", id, input.name);
  return id;
}

void update_payee(SQLite::Database& db, std::int64_t id, const PayeeInput& input) {
  check(db, input);
  SQLite::Statement update(db,
                           "UPDATE payees SET name = ?, default_account_id = ?, notes = ?, contact = ?, addr1 = ?, "
                           "addr2 = ?, city = ?, state = ?, zip = ?, country = ?, phone = ?, tax_id = ?, "
                           "is_1099 = ?, role = ? WHERE id = ?");
  bind_fields(update, input);
  update.bind(15, id);
  // SQLite counts the rows matched, even when no value differs, so 0 means that no payee has this
  // id. The throw comes before the audit row.
  if (execute_unique_name(update, input.name) == 0) throw not_found("Payee not found.");
  audit(db, "update", "payee", id, input.name);
}

void retire_payee(SQLite::Database& db, std::int64_t id) {
  SQLite::Statement name(db, "SELECT name FROM payees WHERE id = ?");
  name.bind(1, id);
  // An unknown id gives an empty summary; the update below then changes nothing and its row count
  // is not looked at.
  const std::string summary = name.executeStep() ? name.getColumn(0).getString() : std::string();
  SQLite::Statement retire(db, "UPDATE payees SET is_active = 0 WHERE id = ?");
  retire.bind(1, id);
  retire.exec();
  audit(db, "delete", "payee", id, summary);
}

}  // namespace quilby
