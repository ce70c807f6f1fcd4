/*
 * Settles which account a loan posts to, either from a role's rule, which may create the account,
 * or from an id the user gave, which must name an active account of the needed type.
 */
#include "rental/loan_accounts.h"

#include <string>

#include <SQLiteCpp/Statement.h>

#include "base/json_fields.h"
#include "base/refusal.h"

namespace quilby {

std::int64_t loan_role_account(SQLite::Database& db, const LoanRole& role) {
  // Ids only grow, so an id above the newest one before is the account just created.
  const std::int64_t newest_before = db.execAndGet("SELECT coalesce(max(id), 0) FROM accounts").getInt64();
  const std::int64_t id = control_account_id(db, role.rule);
  // Only a newly created account gets the line; one that was already there keeps its own. With 40
  // as the newest id before, 41 is new and 12 is not. The first character is tested, so the
  // pointer must not be null.
  if (*role.schedule_e_line && id > newest_before) {
    SQLite::Statement line(db, "UPDATE accounts SET schedule_e_line = ? WHERE id = ?");
    line.bind(1, role.schedule_e_line);
    line.bind(2, id);
    line.exec();
  }
  return id;
}

std::int64_t chosen_account(SQLite::Database& db, const Json& value, const char* type, const char* what) {
  const auto id = whole_number(value);
  if (!id) throw bad_request(std::string("Choose ") + what + ".");
  SQLite::Statement query(db, "SELECT name, type FROM accounts WHERE id = ? AND is_active = 1");
  query.bind(1, *id);
  if (!query.executeStep()) throw bad_request("Unknown or inactive account.");
  const std::string actual = query.getColumn(1).getString();
  // The type must match exactly, including letter case.
  if (actual != type) {
    throw bad_request("\"" + query.getColumn(0).getString() + "\" is a " + actual + " account; this needs " + what + ".");
  }
  return *id;
}

}  // namespace quilby
