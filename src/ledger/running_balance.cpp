#include "ledger/running_balance.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <SQLiteCpp/Statement.h>

#include "base/json.h"
#include "ledger/accounts.h"

namespace quilby {

namespace {

// Which entries a running total is computed over. A page of recent (or of
// early) entries only needs the entries from its oldest date on (or up to its
// newest date), which the date index finds without touching the rest.
enum class Scope { Whole, UpToDate, FromDate };

// Parameters: ?1 account, ?2 date bound, ?3 raw balance of the whole account,
// ?4 JSON array of the entries to keep. All text here is fixed; values are bound.
std::string running_sql(Scope scope, bool filtered) {
  std::string lines =
      scope == Scope::Whole
          ? "SELECT t.id AS id, t.date AS date, l.debit - l.credit AS x "
            "FROM transaction_lines l JOIN transactions t ON t.id = l.transaction_id WHERE l.account_id = ?1"
          // CROSS JOIN and the unary plus keep the planner on the date index.
          : std::string("SELECT t.id AS id, t.date AS date, l.debit - l.credit AS x "
                        "FROM transactions t CROSS JOIN transaction_lines l ON l.transaction_id = t.id "
                        "WHERE +l.account_id = ?1 AND t.date ") +
                (scope == Scope::UpToDate ? "<= ?2" : ">= ?2");
  // Walking back from the newest entry sums what came after each one; the
  // balance after it is then the account's whole balance less that.
  const bool backwards = scope == Scope::FromDate;
  std::string sql = "WITH lines AS MATERIALIZED (" + lines +
                    "), deltas AS (SELECT id, date, SUM(x) AS delta FROM lines GROUP BY id), "
                    "running AS (SELECT id, delta, SUM(delta) OVER (ORDER BY " +
                    (backwards ? "date DESC, id DESC" : "date, id") +
                    " ROWS UNBOUNDED PRECEDING) AS total FROM deltas) "
                    "SELECT id, delta, " +
                    (backwards ? "?3 - total + delta" : "total") + " FROM running";
  if (filtered) sql += " WHERE id IN (SELECT value FROM json_each(?4))";
  return sql;
}

int account_sign(SQLite::Database& db, std::int64_t account_id) {
  SQLite::Statement query(db, "SELECT type FROM accounts WHERE id = ?");
  query.bind(1, account_id);
  return query.executeStep() ? normal_sign(query.getColumn(0).getString()) : 1;
}

// The entries dated on or after `date` (from) or up to it, counted no further
// than `limit` + 1 when there is a limit.
std::int64_t entries_counted(SQLite::Database& db, bool from, const std::string& date,
                             std::optional<std::int64_t> limit) {
  SQLite::Statement query(db, std::string("SELECT COUNT(*) FROM (SELECT 1 FROM transactions WHERE date ") +
                                  (from ? ">=" : "<=") + " ?1 LIMIT ?2)");
  query.bind(1, date);
  query.bind(2, limit ? *limit + 1 : -1);  // a negative LIMIT has no bound
  query.executeStep();
  return query.getColumn(0).getInt64();
}

Cents raw_balance(SQLite::Database& db, std::int64_t account_id) {
  SQLite::Statement query(db, "SELECT COALESCE(SUM(debit - credit), 0) FROM transaction_lines WHERE account_id = ?");
  query.bind(1, account_id);
  query.executeStep();
  return query.getColumn(0).getInt64();
}

RunningBalances read_running(SQLite::Statement& query, int sign) {
  RunningBalances result;
  while (query.executeStep()) {
    result[query.getColumn(0).getInt64()] = {sign * query.getColumn(1).getInt64(),
                                             sign * query.getColumn(2).getInt64()};
  }
  return result;
}

// The scope that reads the fewest rows for a page spanning these dates. The
// counts stop once the answer is certain, so that a page of recent entries
// does not count the whole history.
std::pair<Scope, std::string> page_scope(SQLite::Database& db, std::int64_t account_id, const std::string& oldest,
                                         const std::string& newest) {
  const std::int64_t from = entries_counted(db, true, oldest, std::nullopt);
  const std::int64_t up_to = entries_counted(db, false, newest, from);
  const std::int64_t fewest = std::min(from, up_to);
  // A walk by date visits every entry of the company in its range, so it pays
  // only when that range is well short of the account's own lines.
  if (fewest * 2 >= account_line_count(db, account_id, fewest * 2)) return {Scope::Whole, ""};
  return from <= up_to ? std::pair{Scope::FromDate, oldest} : std::pair{Scope::UpToDate, newest};
}

}  // namespace

RunningBalances account_running_balances(SQLite::Database& db, std::int64_t account_id) {
  SQLite::Statement query(db, running_sql(Scope::Whole, false));
  query.bind(1, account_id);
  return read_running(query, account_sign(db, account_id));
}

RunningBalances account_running_balances(SQLite::Database& db, std::int64_t account_id,
                                         std::span<const std::int64_t> transaction_ids,
                                         std::optional<Cents> known_balance) {
  if (transaction_ids.empty()) return {};
  const std::string ids = Json(std::vector<std::int64_t>(transaction_ids.begin(), transaction_ids.end())).dump();
  SQLite::Statement span(db, "SELECT MIN(date), MAX(date) FROM transactions WHERE id IN (SELECT value FROM json_each(?))");
  span.bind(1, ids);
  span.executeStep();
  if (span.getColumn(0).isNull()) return {};
  const auto [scope, bound] = page_scope(db, account_id, span.getColumn(0).getString(), span.getColumn(1).getString());

  const int sign = account_sign(db, account_id);
  SQLite::Statement query(db, running_sql(scope, true));
  query.bind(1, account_id);
  if (scope != Scope::Whole) query.bind(2, bound);
  if (scope == Scope::FromDate) query.bind(3, known_balance ? sign * *known_balance : raw_balance(db, account_id));
  query.bind(4, ids);
  return read_running(query, sign);
}

std::int64_t account_line_count(SQLite::Database& db, std::int64_t account_id, std::int64_t limit) {
  SQLite::Statement query(db,
                          "SELECT COUNT(*) FROM (SELECT 1 FROM transaction_lines WHERE account_id = ?1 LIMIT ?2)");
  query.bind(1, account_id);
  query.bind(2, limit + 1);
  query.executeStep();
  return query.getColumn(0).getInt64();
}

Cents account_balance(SQLite::Database& db, std::int64_t account_id) {
  return account_sign(db, account_id) * raw_balance(db, account_id);
}

std::unordered_map<std::int64_t, Cents> account_balances(SQLite::Database& db) {
  SQLite::Statement query(db, R"sql(
    SELECT a.id, a.type, s.raw
    FROM (SELECT account_id, SUM(debit - credit) AS raw FROM transaction_lines GROUP BY account_id) s
    JOIN accounts a ON a.id = s.account_id)sql");
  std::unordered_map<std::int64_t, Cents> result;
  while (query.executeStep()) {
    result[query.getColumn(0).getInt64()] = normal_sign(query.getColumn(1).getString()) * query.getColumn(2).getInt64();
  }
  return result;
}

}  // namespace quilby
