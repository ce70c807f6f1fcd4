#include "ledger/month_totals.h"

#include <algorithm>
#include <optional>

#include <SQLiteCpp/Statement.h>

namespace quilby {

namespace {

// A month lies wholly inside ?1..?2 when its first and last possible dates do
// (entry dates are canonical). Fixed texts; the values are bound.
constexpr char WHOLE_MONTH[] = "(month || '-01' >= ?1 AND month || '-31' <= ?2)";

// The entries of a run of dates, bounded as ?3 and ?4 so that the date index
// finds them, that belong to months the range ?1..?2 covers only in part;
// `account` adds ?5, one account's lines.
std::string part_months_sql(const char* lower, bool account) {
  return std::string(
             "SELECT l.account_id, SUM(COALESCE(l.debit, 0)) - SUM(COALESCE(l.credit, 0)), COUNT(*) "
             "FROM transactions t CROSS JOIN transaction_lines l ON l.transaction_id = t.id WHERE t.date ") +
         lower + " ?3 AND t.date <= ?4 AND t.date >= ?1 AND t.date <= ?2 " +
         (account ? "AND +l.account_id = ?5 " : "") +
         "AND NOT (substr(t.date, 1, 7) || '-01' >= ?1 AND substr(t.date, 1, 7) || '-31' <= ?2) "
         "GROUP BY l.account_id";
}

using SumsByAccount = std::unordered_map<std::int64_t, LineSums>;

void add_rows(SQLite::Statement& query, SumsByAccount& sums) {
  while (query.executeStep()) {
    LineSums& sum = sums[query.getColumn(0).getInt64()];
    sum.debits_less_credits = add_cents(sum.debits_less_credits, query.getColumn(1).getInt64());
    sum.count += query.getColumn(2).getInt64();
  }
}

Cents single_sum(SQLite::Statement& query) {
  query.executeStep();
  return query.getColumn(0).getInt64();
}

SumsByAccount sums_between(SQLite::Database& db, const std::string& start, const std::string& end,
                           std::optional<std::int64_t> account) {
  SumsByAccount sums;
  SQLite::Statement whole(db, std::string("SELECT account_id, SUM(debits) - SUM(credits), SUM(line_count) "
                                          "FROM account_month_totals WHERE ") +
                                  (account ? "account_id = ?5 AND " : "") + WHOLE_MONTH + " GROUP BY account_id");
  whole.bind(1, start);
  whole.bind(2, end);
  if (account) whole.bind(5, *account);
  add_rows(whole, sums);
  // A month covered in part holds the start or the end: its entries lie from
  // the start to the last day of the start's month, or from the first of the
  // end's month to the end; the second run begins after what the first read.
  const std::string first_month_end = start.substr(0, 7) + "-31";
  const std::string last_month_start = end.substr(0, 7) + "-01";
  const auto add_run = [&](const char* lower, const std::string& from, const std::string& to) {
    if (to < from) return;
    SQLite::Statement part(db, part_months_sql(lower, account.has_value()));
    part.bind(1, start);
    part.bind(2, end);
    part.bind(3, from);
    part.bind(4, to);
    if (account) part.bind(5, *account);
    add_rows(part, sums);
  };
  add_run(">=", start, std::min(end, first_month_end));
  const std::string from = std::max(start, last_month_start);
  if (first_month_end >= from) {
    add_run(">", first_month_end, end);
  } else {
    add_run(">=", from, end);
  }
  return sums;
}

}  // namespace

std::unordered_map<std::int64_t, Cents> debits_less_credits_between(SQLite::Database& db, const std::string& start,
                                                                    const std::string& end) {
  std::unordered_map<std::int64_t, Cents> result;
  for (const auto& [account, sums] : sums_between(db, start, end, std::nullopt))
    result[account] = sums.debits_less_credits;
  return result;
}

LineSums account_sums_between(SQLite::Database& db, std::int64_t account_id, const std::string& start,
                              const std::string& end) {
  const SumsByAccount sums = sums_between(db, start, end, account_id);
  const auto found = sums.find(account_id);
  return found == sums.end() ? LineSums{} : found->second;
}

Cents account_debits_less_credits(SQLite::Database& db, std::int64_t account_id) {
  SQLite::Statement query(db, "SELECT COALESCE(SUM(debits) - SUM(credits), 0) FROM account_month_totals "
                              "WHERE account_id = ?");
  query.bind(1, account_id);
  return single_sum(query);
}

Cents account_debits_less_credits_before(SQLite::Database& db, std::int64_t account_id, const std::string& date) {
  // Whole months before the date's own, then that month's entries up to it.
  SQLite::Statement months(db, "SELECT COALESCE(SUM(debits) - SUM(credits), 0) FROM account_month_totals "
                               "WHERE account_id = ?1 AND month || '-31' < ?2");
  months.bind(1, account_id);
  months.bind(2, date);
  SQLite::Statement days(db,
                         "SELECT COALESCE(SUM(COALESCE(l.debit, 0)) - SUM(COALESCE(l.credit, 0)), 0) "
                         "FROM transactions t CROSS JOIN transaction_lines l ON l.transaction_id = t.id "
                         "WHERE t.date < ?2 AND t.date >= substr(?2, 1, 7) || '-01' AND +l.account_id = ?1 "
                         "AND substr(t.date, 1, 7) || '-31' >= ?2");
  days.bind(1, account_id);
  days.bind(2, date);
  return add_cents(single_sum(months), single_sum(days));
}

std::int64_t account_lines(SQLite::Database& db, std::int64_t account_id) {
  SQLite::Statement query(db, "SELECT COALESCE(SUM(line_count), 0) FROM account_month_totals WHERE account_id = ?");
  query.bind(1, account_id);
  return single_sum(query);
}

}  // namespace quilby
