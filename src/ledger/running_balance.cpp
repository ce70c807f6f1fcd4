#include "ledger/running_balance.h"

#include <string>

#include <SQLiteCpp/Statement.h>

#include "ledger/accounts.h"
#include "shell/json.h"

namespace quilby {

namespace {

// Raw debit-minus-credit per entry and its running total, oldest first; entries
// that share a date keep id order. The window sees the whole history even when
// the outer query keeps only some entries.
constexpr const char* RUNNING_SQL = R"sql(
  WITH deltas AS (
    SELECT l.transaction_id AS id, t.date AS date, SUM(l.debit - l.credit) AS delta
    FROM transaction_lines l JOIN transactions t ON t.id = l.transaction_id
    WHERE l.account_id = ?1
    GROUP BY l.transaction_id),
  running AS (
    SELECT id, delta, SUM(delta) OVER (ORDER BY date, id ROWS UNBOUNDED PRECEDING) AS balance
    FROM deltas)
  SELECT id, delta, balance FROM running)sql";

int account_sign(SQLite::Database& db, std::int64_t account_id) {
  SQLite::Statement query(db, "SELECT type FROM accounts WHERE id = ?");
  query.bind(1, account_id);
  return query.executeStep() ? normal_sign(query.getColumn(0).getString()) : 1;
}

RunningBalances read_running(SQLite::Statement& query, int sign) {
  RunningBalances result;
  while (query.executeStep()) {
    result[query.getColumn(0).getInt64()] = {sign * query.getColumn(1).getInt64(),
                                             sign * query.getColumn(2).getInt64()};
  }
  return result;
}

}  // namespace

RunningBalances account_running_balances(SQLite::Database& db, std::int64_t account_id) {
  SQLite::Statement query(db, RUNNING_SQL);
  query.bind(1, account_id);
  return read_running(query, account_sign(db, account_id));
}

RunningBalances account_running_balances(SQLite::Database& db, std::int64_t account_id,
                                         std::span<const std::int64_t> transaction_ids) {
  if (transaction_ids.empty()) return {};
  SQLite::Statement query(db, std::string(RUNNING_SQL) + " WHERE id IN (SELECT value FROM json_each(?2))");
  query.bind(1, account_id);
  query.bind(2, Json(std::vector<std::int64_t>(transaction_ids.begin(), transaction_ids.end())).dump());
  return read_running(query, account_sign(db, account_id));
}

Cents account_balance(SQLite::Database& db, std::int64_t account_id) {
  SQLite::Statement query(db, "SELECT COALESCE(SUM(debit - credit), 0) FROM transaction_lines WHERE account_id = ?");
  query.bind(1, account_id);
  query.executeStep();
  return account_sign(db, account_id) * query.getColumn(0).getInt64();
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
