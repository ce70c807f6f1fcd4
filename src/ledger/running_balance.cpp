/*
 * Computes signed account balances in SQL, either entry by entry or as one total. The running
 * figures share one query builder and one reader: the SQL works in raw debits less credits, and
 * the account's sign is applied only when rows are read. A page of entries starts from the raw
 * balance before its oldest date, so the earlier history need not be walked again. The plain
 * totals come from the helpers and table of monthly totals.
 */
#include "ledger/running_balance.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <SQLiteCpp/Statement.h>

#include "base/json.h"
#include "ledger/accounts.h"
#include "base/json.h"
#include "ledger/month_totals.h"

namespace quilby {

namespace {

// Which entries a running total is computed over: the account's whole
// history, or (for a page) the entries dated from its oldest to its newest
// date, which the date index finds, starting from the balance before them.
enum class Scope { Whole, Dates };

// Parameters: ?1 account, ?2 and ?3 the page's dates, ?4 JSON array of the
// entries to keep, ?5 raw balance before ?2. All text here is fixed; values are bound.
std::string running_sql(Scope scope) {
  const std::string lines =
      scope == Scope::Whole
          ? "SELECT t.id AS id, t.date AS date, l.debit - l.credit AS x "
            "FROM transaction_lines l JOIN transactions t ON t.id = l.transaction_id WHERE l.account_id = ?1"
          // CROSS JOIN and the unary plus keep the planner on the date index.
          : "SELECT t.id AS id, t.date AS date, l.debit - l.credit AS x "
            "FROM transactions t CROSS JOIN transaction_lines l ON l.transaction_id = t.id "
            "WHERE +l.account_id = ?1 AND t.date >= ?2 AND t.date <= ?3";
  // An entry's lines are summed first, so one with several lines on the account gets a single
  // delta and a single balance. The id in the window order settles entries that share a date.
  std::string sql = "WITH lines AS MATERIALIZED (" + lines +
                    "), deltas AS (SELECT id, date, SUM(x) AS delta FROM lines GROUP BY id), "
                    "running AS (SELECT id, delta, SUM(delta) OVER (ORDER BY date, id ROWS UNBOUNDED PRECEDING) "
                    "AS total FROM deltas) SELECT id, delta, ";
  if (scope == Scope::Whole) return sql + "total FROM running";
  // The id filter sits outside the window, so unlisted entries still count. With 10000 before the
  // page and deltas 500, -200 and 300, listing only the first and third gives 10500 and 10600.
  return sql + "?5 + total FROM running WHERE id IN (SELECT value FROM json_each(?4))";
}

int account_sign(SQLite::Database& db, std::int64_t account_id) {
  SQLite::Statement query(db, "SELECT type FROM accounts WHERE id = ?");
  query.bind(1, account_id);
  // An account that does not exist counts with sign 1.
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
  SQLite::Statement query(db, running_sql(Scope::Whole));
  // The whole-history SQL has no other parameter, so ?2 to ?5 must not be bound here.
  query.bind(1, account_id);
  return read_running(query, account_sign(db, account_id));
}

RunningBalances account_running_balances(SQLite::Database& db, std::int64_t account_id,
                                         std::span<const std::int64_t> transaction_ids) {
  if (transaction_ids.empty()) return {};
  const std::string ids = Json(std::vector<std::int64_t>(transaction_ids.begin(), transaction_ids.end())).dump();
  SQLite::Statement span(db, "SELECT MIN(date), MAX(date) FROM transactions WHERE id IN (SELECT value FROM json_each(?))");
  span.bind(1, ids);
  span.executeStep();
  // MIN over no rows still yields one row holding NULL, which here means that none of the ids
  // exists.
  if (span.getColumn(0).isNull()) return {};
  const std::string oldest = span.getColumn(0).getString();
  const int sign = account_sign(db, account_id);
  SQLite::Statement query(db, running_sql(Scope::Dates));
  query.bind(1, account_id);
  query.bind(2, oldest);
  query.bind(3, span.getColumn(1).getString());
  query.bind(4, ids);
  // This must stay raw, since read_running applies the sign to the finished sum; signing it here
  // would flip it twice.
  query.bind(5, account_debits_less_credits_before(db, account_id, oldest));
  return read_running(query, sign);
}

std::int64_t account_line_count(SQLite::Database& db, std::int64_t account_id, std::int64_t limit) {
  // With a limit of 500, 20000 lines give 501 and 120 lines give 120, so a result above the limit
  // means "too many".
  return std::min(account_lines(db, account_id), limit + 1);
}

Cents account_balance(SQLite::Database& db, std::int64_t account_id) {
  return account_sign(db, account_id) * account_debits_less_credits(db, account_id);
}

std::unordered_map<std::int64_t, Cents> account_balances(SQLite::Database& db) {
  // HAVING drops accounts whose monthly rows hold no lines any more, while an account whose lines
  // cancel out stays with 0. Debits of 90000 and credits of 40000 give raw 50000, or -50000 for an
  // income account.
  SQLite::Statement query(db, R"sql(
    SELECT a.id, a.type, s.raw
    FROM (SELECT account_id, SUM(debits) - SUM(credits) AS raw FROM account_month_totals
          GROUP BY account_id HAVING SUM(line_count) > 0) s
    JOIN accounts a ON a.id = s.account_id)sql");
  std::unordered_map<std::int64_t, Cents> result;
  while (query.executeStep()) {
    result[query.getColumn(0).getInt64()] = normal_sign(query.getColumn(1).getString()) * query.getColumn(2).getInt64();
  }
  return result;
}

}  // namespace quilby
