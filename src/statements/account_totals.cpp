#include "statements/account_totals.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include <SQLiteCpp/Statement.h>

#include "ledger/accounts.h"

namespace quilby {

namespace {

using Sums = std::unordered_map<std::int64_t, Cents>;

// Which entries a sum covers, as a fixed condition on the entry `t`. Values
// are bound: ?1 start, ?2 end, ?3 property, ?4 and ?5 a run of entry ids.
constexpr char INSIDE[] = "t.date >= ?1 AND t.date <= ?2";
constexpr char BEFORE[] = "t.date < ?1";
constexpr char AFTER[] = "t.date > ?2";
constexpr char OF_PROPERTY[] = "t.date >= ?1 AND t.date <= ?2 AND t.property_tag = ?3";

struct IdRun {
  std::int64_t first = 0;
  std::int64_t last = 0;
};

SQLite::Statement span_query(SQLite::Database& db, const std::string& sql, const EntryFilter& filter,
                             IdRun run = {}) {
  SQLite::Statement query(db, sql);
  const int parameters = query.getBindParameterCount();
  if (parameters >= 1) query.bind(1, filter.start);
  if (parameters >= 2) query.bind(2, filter.end);
  if (parameters >= 3) query.bind(3, filter.property);
  if (parameters >= 4) query.bind(4, run.first);
  if (parameters >= 5) query.bind(5, run.last);
  return query;
}

std::int64_t count_of(SQLite::Statement&& query) {
  query.executeStep();
  return query.getColumn(0).getInt64();
}

// Adds sign × (debits − credits) of each row to its account.
void add_sums(SQLite::Statement&& query, Sums& sums, int sign) {
  while (query.executeStep()) {
    Cents& sum = sums[query.getColumn(0).getInt64()];
    const Cents net = subtract_cents(query.getColumn(1).getInt64(), query.getColumn(2).getInt64());
    sum = sign < 0 ? subtract_cents(sum, net) : add_cents(sum, net);
  }
}

// The lines of the entries meeting `condition`, each entry joined to its lines.
// CROSS JOIN keeps the planner on the entries' index, then each entry's lines.
void add_joined_sums(SQLite::Database& db, const std::string& condition, const EntryFilter& filter, Sums& sums,
                     int sign, IdRun run = {}) {
  add_sums(span_query(db,
                      "SELECT l.account_id, SUM(l.debit), SUM(l.credit) "
                      "FROM transactions t CROSS JOIN transaction_lines l ON l.transaction_id = t.id WHERE " +
                          condition + " GROUP BY l.account_id",
                      filter, run),
           sums, sign);
}

// Entries are mostly posted in date order, so the entries of a span of dates
// are mostly one run of ids, whose lines the (account, entry) index sums
// without reading a single entry. The run is taken from the first to the last
// entry of the span by date; entries of the span outside the run are added,
// entries of the run outside the span taken off. When those strays are many
// (books posted out of order), the span's entries are joined instead.
void add_span_sums(SQLite::Database& db, const char* condition, const EntryFilter& filter, Sums& sums, int sign) {
  const std::string cond = condition;
  SQLite::Statement ends = span_query(
      db, "SELECT (SELECT t.id FROM transactions t WHERE " + cond + " ORDER BY t.date, t.id LIMIT 1), " +
              "(SELECT t.id FROM transactions t WHERE " + cond + " ORDER BY t.date DESC, t.id DESC LIMIT 1)",
      filter);
  ends.executeStep();
  if (ends.getColumn(0).isNull()) return;
  const std::int64_t a = ends.getColumn(0).getInt64();
  const std::int64_t b = ends.getColumn(1).getInt64();
  const IdRun run{std::min(a, b), std::max(a, b)};

  SQLite::Statement span = span_query(
      db, "SELECT COUNT(*), COALESCE(SUM(t.id NOT BETWEEN ?4 AND ?5), 0) FROM transactions t WHERE " + cond, filter,
      run);
  span.executeStep();
  const std::int64_t entries = span.getColumn(0).getInt64();
  const std::int64_t outside_run = span.getColumn(1).getInt64();
  const std::int64_t in_run =
      count_of(span_query(db, "SELECT COUNT(*) FROM transactions t WHERE t.id BETWEEN ?4 AND ?5", filter, run));
  const std::int64_t outside_span = in_run - (entries - outside_run);
  if ((outside_run + outside_span) * 2 > entries) {
    add_joined_sums(db, cond, filter, sums, sign);
    return;
  }
  // Every line has an account (foreign key); naming them lets the index be
  // searched account by account within the run.
  add_sums(span_query(db,
                      "SELECT account_id, SUM(debit), SUM(credit) FROM transaction_lines "
                      "WHERE account_id IN (SELECT id FROM accounts) AND transaction_id BETWEEN ?4 AND ?5 "
                      "GROUP BY account_id",
                      filter, run),
           sums, sign);
  if (outside_run > 0) add_joined_sums(db, cond + " AND t.id NOT BETWEEN ?4 AND ?5", filter, sums, sign, run);
  if (outside_span > 0) {
    add_joined_sums(db, "t.id BETWEEN ?4 AND ?5 AND NOT (" + cond + ")", filter, sums, -sign, run);
  }
}

// A range that holds most of the books (a balance sheet as of today, a profit
// and loss over the whole history) is summed as the whole books less what lies
// outside it, which reads far fewer entries.
Sums debits_less_credits(SQLite::Database& db, const EntryFilter& filter) {
  Sums sums;
  if (!filter.property.empty()) {
    add_joined_sums(db, OF_PROPERTY, filter, sums, 1);
    return sums;
  }
  const std::int64_t inside =
      count_of(span_query(db, std::string("SELECT COUNT(*) FROM transactions t WHERE ") + INSIDE, filter));
  const std::int64_t entries = count_of(SQLite::Statement(db, "SELECT COUNT(*) FROM transactions"));
  if (inside * 2 <= entries) {
    add_span_sums(db, INSIDE, filter, sums, 1);
    return sums;
  }
  // Every line belongs to an entry (foreign key), so these are the whole books.
  add_sums(SQLite::Statement(
               db, "SELECT account_id, SUM(debit), SUM(credit) FROM transaction_lines GROUP BY account_id"),
           sums, 1);
  add_span_sums(db, BEFORE, filter, sums, -1);
  add_span_sums(db, AFTER, filter, sums, -1);
  return sums;
}

}  // namespace

Cents AccountTotal::balance() const { return scale_cents(debits_less_credits, normal_sign(type)); }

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
    figures.total = add_cents(figures.total, account.balance());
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
