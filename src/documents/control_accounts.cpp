/*
 * Resolves a rule to an account id by name, then by code, and inserts an account only when both
 * lookups fail. control_account_id starts with find_control_account, so readers and posters agree
 * on the account as long as one matches.
 */
#include "documents/control_accounts.h"

#include <optional>
#include <string>

#include <SQLiteCpp/Statement.h>

namespace quilby {

namespace {

std::optional<std::int64_t> first_id(SQLite::Statement& query) {
  if (!query.executeStep()) return std::nullopt;
  return query.getColumn(0).getInt64();
}

bool code_taken(SQLite::Database& db, const std::string& code) {
  SQLite::Statement query(db, "SELECT 1 FROM accounts WHERE code = ?");
  query.bind(1, code);
  return query.executeStep();
}

}  // namespace

std::optional<std::int64_t> find_control_account(SQLite::Database& db, const ControlAccountRule& rule) {
  // instr on lower(): a keyword holds no LIKE wildcards to escape.
  SQLite::Statement by_name(db,
                            "SELECT id FROM accounts WHERE is_active = 1 AND type = ? AND instr(lower(name), ?) > 0 "
                            "ORDER BY code LIMIT 1");
  by_name.bind(1, rule.type);
  by_name.bind(2, rule.keyword);
  if (auto id = first_id(by_name)) return *id;

  // This lookup does not ask for is_active, so a deactivated account holding the conventional code
  // is still matched.
  SQLite::Statement by_code(db, "SELECT id FROM accounts WHERE code = ? AND type = ?");
  by_code.bind(1, rule.code);
  by_code.bind(2, rule.type);
  return first_id(by_code);
}

std::int64_t control_account_id(SQLite::Database& db, const ControlAccountRule& rule) {
  if (auto id = find_control_account(db, rule)) return *id;
  std::string code = rule.code;
  // The code may belong to an account of another class: with 1100 and 1101 taken, the new account
  // gets 1102. std::stoll throws on text without a leading number, hence the digits-only rule for
  // codes.
  for (long long next = std::stoll(code) + 1; code_taken(db, code); ++next) code = std::to_string(next);
  SQLite::Statement insert(db, "INSERT INTO accounts (code, name, type, description) VALUES (?, ?, ?, ?)");
  insert.bind(1, code);
  insert.bind(2, rule.name);
  insert.bind(3, rule.type);
  insert.bind(4, rule.description);
  insert.exec();
  return db.getLastInsertRowid();
}

}  // namespace quilby
