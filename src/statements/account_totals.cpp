#include "statements/account_totals.h"

#include <unordered_map>

#include <SQLiteCpp/Statement.h>

#include "ledger/accounts.h"

namespace quilby {

namespace {

// Debits and credits per account. All texts here are fixed; values are bound.
// CROSS JOIN keeps the planner walking the date index and then each entry's
// lines, rather than every line of the company.
constexpr char RANGE_SUMS[] = R"sql(
  SELECT l.account_id, COALESCE(SUM(l.debit), 0), COALESCE(SUM(l.credit), 0)
  FROM transactions t CROSS JOIN transaction_lines l ON l.transaction_id = t.id
  WHERE t.date >= ?1 AND t.date <= ?2 GROUP BY l.account_id)sql";
constexpr char PROPERTY_RANGE_SUMS[] = R"sql(
  SELECT l.account_id, COALESCE(SUM(l.debit), 0), COALESCE(SUM(l.credit), 0)
  FROM transactions t CROSS JOIN transaction_lines l ON l.transaction_id = t.id
  WHERE t.date >= ?1 AND t.date <= ?2 AND t.property_tag = ?3 GROUP BY l.account_id)sql";
// Every line belongs to an entry (foreign key), so these are the whole books.
constexpr char ALL_SUMS[] = R"sql(
  SELECT account_id, COALESCE(SUM(debit), 0), COALESCE(SUM(credit), 0)
  FROM transaction_lines GROUP BY account_id)sql";
constexpr char OUTSIDE_RANGE_SUMS[] = R"sql(
  SELECT l.account_id, COALESCE(SUM(l.debit), 0), COALESCE(SUM(l.credit), 0)
  FROM (SELECT id FROM transactions WHERE date < ?1 UNION ALL SELECT id FROM transactions WHERE date > ?2) t
  CROSS JOIN transaction_lines l ON l.transaction_id = t.id GROUP BY l.account_id)sql";

std::int64_t count_of(SQLite::Statement&& query) {
  query.executeStep();
  return query.getColumn(0).getInt64();
}

// Adds sign × (debits − credits) of each row to its account.
void add_sums(SQLite::Statement& query, std::unordered_map<std::int64_t, Cents>& sums, int sign) {
  while (query.executeStep()) {
    sums[query.getColumn(0).getInt64()] += sign * (query.getColumn(1).getInt64() - query.getColumn(2).getInt64());
  }
}

// A range that holds most of the books (a balance sheet as of today, a profit
// and loss over the whole history) is summed as the whole books less what lies
// outside it, which reads far fewer entries.
std::unordered_map<std::int64_t, Cents> debits_less_credits(SQLite::Database& db, const EntryFilter& filter) {
  std::unordered_map<std::int64_t, Cents> sums;
  if (!filter.property.empty()) {
    SQLite::Statement query(db, PROPERTY_RANGE_SUMS);
    query.bind(1, filter.start);
    query.bind(2, filter.end);
    query.bind(3, filter.property);
    add_sums(query, sums, 1);
    return sums;
  }
  SQLite::Statement inside(db, "SELECT COUNT(*) FROM transactions WHERE date >= ?1 AND date <= ?2");
  inside.bind(1, filter.start);
  inside.bind(2, filter.end);
  const std::int64_t entries_inside = count_of(std::move(inside));
  const std::int64_t entries = count_of(SQLite::Statement(db, "SELECT COUNT(*) FROM transactions"));
  if (entries_inside * 2 <= entries) {
    SQLite::Statement query(db, RANGE_SUMS);
    query.bind(1, filter.start);
    query.bind(2, filter.end);
    add_sums(query, sums, 1);
    return sums;
  }
  SQLite::Statement all(db, ALL_SUMS);
  add_sums(all, sums, 1);
  SQLite::Statement outside(db, OUTSIDE_RANGE_SUMS);
  outside.bind(1, filter.start);
  outside.bind(2, filter.end);
  add_sums(outside, sums, -1);
  return sums;
}

}  // namespace

Cents AccountTotal::balance() const { return normal_sign(type) * debits_less_credits; }

std::vector<AccountTotal> account_totals(SQLite::Database& db, const EntryFilter& filter) {
  const std::unordered_map<std::int64_t, Cents> sums = debits_less_credits(db, filter);
  SQLite::Statement accounts(db, "SELECT id, code, name, type, is_active FROM accounts ORDER BY code");
  std::vector<AccountTotal> totals;
  while (accounts.executeStep()) {
    const std::int64_t id = accounts.getColumn(0).getInt64();
    const auto sum = sums.find(id);
    totals.push_back({id, accounts.getColumn(1).getString(), accounts.getColumn(2).getString(),
                      accounts.getColumn(3).getString(), accounts.getColumn(4).getInt() == 1,
                      sum == sums.end() ? 0 : sum->second});
  }
  return totals;
}

ClassFigures active_of_class(const std::vector<AccountTotal>& totals, const std::string& type) {
  ClassFigures figures;
  for (const AccountTotal& account : totals) {
    if (account.type != type || !account.is_active) continue;
    figures.accounts.push_back({account.id, account.code, account.name, account.balance()});
    figures.total += account.balance();
  }
  return figures;
}

Json figures_json(const std::vector<AccountFigure>& figures) {
  Json list = Json::array();
  for (const AccountFigure& figure : figures) {
    list.push_back({{"id", figure.id}, {"code", figure.code}, {"name", figure.name},
                    {"balance", from_cents(figure.balance)}});
  }
  return list;
}

}  // namespace quilby
