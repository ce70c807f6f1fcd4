/*
 * Sums debits less credits per account for a filter and joins the sums to the list of accounts,
 * from which the statements pick their classes. Without a property the sums come from the running
 * totals; with one they are added up from the lines. The raw sum is kept in AccountTotal, and the
 * sign of the class is applied in balance(), so callers can use either.
 */
#include "statements/account_totals.h"

#include <string>
#include <unordered_map>

#include <SQLiteCpp/Statement.h>

#include "ledger/accounts.h"
#include "ledger/line_segment.h"
#include "ledger/month_totals.h"

namespace quilby {

namespace {

using Sums = std::unordered_map<std::int64_t, Cents>;

// The lines of one property dated ?1..?2, each entry joined to its
// lines. CROSS JOIN keeps the planner on the entries' index, then each entry's lines.
Sums property_sums(SQLite::Database& db, const EntryFilter& filter) {
  SQLite::Statement query(db,
                          "SELECT l.account_id, SUM(l.debit), SUM(l.credit) "
                          "FROM transactions t CROSS JOIN transaction_lines l ON l.transaction_id = t.id "
                          "WHERE t.date >= ?1 AND t.date <= ?2 AND " + LINE_SEGMENT_SQL + " = ?3 GROUP BY l.account_id");
  query.bind(1, filter.start);
  query.bind(2, filter.end);
  query.bind(3, filter.property);
  Sums sums;
  while (query.executeStep()) {
    // SUM is NULL when all of an account's debits, or credits, are NULL, and SQLite hands a NULL
    // integer out as 0. Accounts without a matching line get no entry in the map.
    sums[query.getColumn(0).getInt64()] =
        subtract_cents(query.getColumn(1).getInt64(), query.getColumn(2).getInt64());
  }
  return sums;
}

// The running totals carry no property; a property's figures come from its entries.
Sums debits_less_credits(SQLite::Database& db, const EntryFilter& filter) {
  return filter.property.empty() ? debits_less_credits_between(db, filter.start, filter.end)
                                 : property_sums(db, filter);
}

}  // namespace

// A credit-normal account whose debits less credits are -9000 has a balance of 9000.
Cents AccountTotal::balance() const { return scale_cents(debits_less_credits, normal_sign(type)); }

std::vector<AccountTotal> account_totals(SQLite::Database& db, const EntryFilter& filter) {
  return account_totals(db, debits_less_credits(db, filter));
}

std::vector<AccountTotal> account_totals(SQLite::Database& db, const Sums& sums) {
  // The list is driven by the accounts and not by the sums, so an account without lines still
  // appears, with 0. A sum whose id is not in the table is dropped.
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
    // Inactive accounts are left out of the list and the total alike, so the total is the sum of
    // the figures shown. The order of totals is kept.
    if (account.type != type || !account.is_active) continue;
    figures.accounts.push_back({account.id, account.code, account.name, account.balance()});
    figures.total = add_cents(figures.total, account.balance());
  }
  return figures;
}

Json figures_json(const std::vector<AccountFigure>& figures) {
  // Made an array at once, so that a class without accounts gives an empty list and not null.
  Json list = Json::array();
  for (const AccountFigure& figure : figures) {
    list.push_back({{"id", figure.id}, {"code", figure.code}, {"name", figure.name},
                    {"balance", from_cents(figure.balance)}});
  }
  return list;
}

}  // namespace quilby
