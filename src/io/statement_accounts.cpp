/*
 * Stores and looks up the account that statements of an import were booked to, under a SHA-256
 * key. The key functions build the digest, remembered_accounts reads choices back and
 * remember_account writes them with an audit row. Both sides meet in the statement_accounts table,
 * so changing the hashed text would leave stored rows unfindable.
 */
#include "io/statement_accounts.h"

#include <optional>

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/VariadicBind.h>

#include "books/audit.h"
#include "books/dates.h"
#include "io/import_fingerprint.h"

namespace quilby {
namespace {

// "{code} — {name}" of an account, '' when there is none of that id.
std::string account_text(SQLite::Database& db, std::int64_t id) {
  SQLite::Statement query(db, "SELECT code, name FROM accounts WHERE id = ?");
  query.bind(1, id);
  if (!query.executeStep()) return "";
  return query.getColumn(0).getString() + " — " + query.getColumn(1).getString();
}

}  // namespace

std::string ofx_statement_key(const StatementAccount& statement) {
  // The empty key stands for a statement without an account; remembered_accounts passes over it.
  if (statement.acct_id.empty()) return "";
  return sha256_hex("ofx|" + statement.bank_id + "|" + statement.acct_id);
}

std::string file_account_key(std::string_view format, std::string_view header_key, std::string_view split) {
  std::string text(format);
  text.append("|").append(header_key).append("|").append(split);
  return sha256_hex(text);
}

std::map<std::string, std::int64_t> remembered_accounts(SQLite::Database& db, const std::vector<std::string>& keys) {
  SQLite::Statement query(db,
                          "SELECT s.account_id FROM statement_accounts s JOIN accounts a ON a.id = s.account_id "
                          "WHERE s.statement_key = ? AND a.is_active = 1");
  std::map<std::string, std::int64_t> out;
  for (const std::string& key : keys) {
    if (key.empty()) continue;
    // One prepared query serves all the keys, and a stepped statement must be reset before it is
    // bound again.
    query.reset();
    query.bind(1, key);
    if (query.executeStep()) out[key] = query.getColumn(0).getInt64();
  }
  return out;
}

void remember_account(SQLite::Database& db, const std::string& key, const std::string& label, std::int64_t account_id) {
  SQLite::Statement before(db, "SELECT id, account_id FROM statement_accounts WHERE statement_key = ?");
  before.bind(1, key);
  std::optional<std::int64_t> row, was;
  if (before.executeStep()) {
    row = before.getColumn(0).getInt64();
    was = before.getColumn(1).getInt64();
  }
  // An empty `was` never equals an id, so a first choice goes on. Choosing the same account again
  // ends here: the stored label stays and no audit row is written.
  if (was == account_id) return;
  SQLite::Statement upsert(db,
                           "INSERT INTO statement_accounts (statement_key, label, account_id, updated_at) "
                           "VALUES (?, ?, ?, ?) ON CONFLICT(statement_key) DO UPDATE SET label = excluded.label, "
                           "account_id = excluded.account_id, updated_at = excluded.updated_at");
  SQLite::bind(upsert, key, label, account_id, utc_timestamp());
  upsert.exec();
  // An update does not set the last insert rowid, so the id read earlier is used then. For a new
  // row it is taken before audit writes its own row.
  const std::int64_t id = row ? *row : db.getLastInsertRowid();
  const std::string now = account_text(db, account_id);
  const std::string summary = "Statements of \"" + label + "\" are imported into " + now;
  audit(db, row ? "update" : "create", "statement_account", id, summary,
        Json{{"label", label},
             {"before", was ? Json{{"account_id", *was}, {"account", account_text(db, *was)}} : Json(nullptr)},
             {"after", {{"account_id", account_id}, {"account", now}}}});
}

}  // namespace quilby
