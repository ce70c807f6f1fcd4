/*
 * Reads each active equity account's opening balance, credits and debits with one query and
 * derives its ending from them. Net income comes from a separate pass over the account totals of
 * the same period and joins only the closing total. Balances here are credit-positive: credits
 * raise them and debits lower them.
 */
#include "reports/equity_statement.h"

#include <SQLiteCpp/Statement.h>

#include "reports/page_money.h"
#include "statements/account_totals.h"

namespace quilby {

namespace {

// Every income and expense line of the period counts, an inactive account's too.
Cents net_income(SQLite::Database& db, const std::string& start, const std::string& end) {
  Cents net = 0;
  for (const AccountTotal& account : account_totals(db, {start, end, ""})) {
    // The totals are debits less credits, so subtracting makes the result credit-positive: income
    // held as -500.00 gives 500.00, and an expense of 200.00 then brings the net to 300.00.
    if (account.type == "income" || account.type == "expense") net = subtract_cents(net, account.debits_less_credits);
  }
  return net;
}

}  // namespace

Json equity_statement(SQLite::Database& db, const std::string& start, const std::string& end) {
  // Equity accounts carry few lines, so each is read through its own lines.
  SQLite::Statement query(db,
                          "SELECT a.code, a.name, "
                          "COALESCE(SUM(CASE WHEN t.date < ?1 THEN COALESCE(l.credit, 0) - COALESCE(l.debit, 0) END), 0), "
                          "COALESCE(SUM(CASE WHEN t.date >= ?1 AND t.date <= ?2 THEN COALESCE(l.credit, 0) END), 0), "
                          "COALESCE(SUM(CASE WHEN t.date >= ?1 AND t.date <= ?2 THEN COALESCE(l.debit, 0) END), 0) "
                          "FROM accounts a LEFT JOIN transaction_lines l ON l.account_id = a.id "
                          "LEFT JOIN transactions t ON t.id = l.transaction_id "
                          "WHERE a.type = 'equity' AND a.is_active = 1 GROUP BY a.id ORDER BY a.code");
  // The numbered placeholders recur in the query, so one bind of each serves all its places. Lines
  // dated before start make up the opening, both end dates belong to the period, and later lines
  // match no CASE and add nothing. An account without lines still yields a row of zeros through
  // the left joins.
  query.bind(1, start);
  query.bind(2, end);
  Json sections = Json::array();
  Cents total_begin = 0;
  Cents total_end = 0;
  while (query.executeStep()) {
    const Cents begin = query.getColumn(2).getInt64();
    const Cents credits = query.getColumn(3).getInt64();
    const Cents debits = query.getColumn(4).getInt64();
    // An opening of 1,000.00 with 200.00 credited and 50.00 debited ends at 1,150.00.
    const Cents ending = subtract_cents(add_cents(begin, credits), debits);
    Json section = {{"code", query.getColumn(0).getString()}, {"name", query.getColumn(1).getString()}};
    put_money(section, "begin", begin);
    put_money(section, "credits", credits);
    put_money(section, "debits", debits);
    put_money(section, "end", ending);
    sections.push_back(std::move(section));
    total_begin = add_cents(total_begin, begin);
    total_end = add_cents(total_end, ending);
  }
  const Cents income = net_income(db, start, end);
  Json page = {{"period_start", start}, {"period_end", end}, {"sections", std::move(sections)}};
  put_money(page, "net_income", income);
  put_money(page, "total_begin", total_begin);
  // No section carries the income, so this total differs from the sum of the sections' endings by
  // net_income.
  put_money(page, "total_end", add_cents(total_end, income));
  return page;
}

}  // namespace quilby
