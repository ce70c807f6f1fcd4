/*
 * Sums a period's income and expense lines by account and property column, then turns the result
 * into JSON. property_pl runs one query, folds its rows into accounts and splits them into two
 * sections; property_pl_json derives the column totals, the net and the printed cells from that
 * report without reading the database again. The two halves share report.columns, which fixes the
 * order of the printed cells, so amounts are looked up by column name and a column an account
 * lacks prints as zero.
 */
#include "reports/property_pl.h"

#include <algorithm>
#include <set>

#include <SQLiteCpp/Statement.h>

#include "ledger/accounts.h"
#include "ledger/line_segment.h"
#include "ledger/properties.h"
#include "reports/report_figures.h"

namespace quilby {

namespace {

// Orders the columns: defined properties in their order, then other tags by text, then none.
std::vector<std::string> ordered_columns(SQLite::Database& db, const std::set<std::string>& used) {
  std::vector<std::string> columns;
  for (const std::string& name : list_property_names(db)) {
    // A defined property without lines in the period gets no column.
    if (used.contains(name)) columns.push_back(name);
  }
  for (const std::string& tag : used) {
    // The set is sorted and "(" comes before letters and digits, so without the first test
    // "(Unassigned)" would land ahead of the other tags.
    if (tag != UNASSIGNED_COLUMN && std::find(columns.begin(), columns.end(), tag) == columns.end()) {
      columns.push_back(tag);
    }
  }
  if (used.contains(UNASSIGNED_COLUMN)) columns.push_back(UNASSIGNED_COLUMN);
  return columns;
}

// Gives every column a value, zero where `amounts` has none, so a reader can look up any column of
// the report. `grand` adds their sum under GRAND_TOTAL_KEY.
Json column_map(const std::vector<std::string>& columns, const std::map<std::string, Cents>& amounts, bool grand) {
  Json map = Json::object();
  Cents sum = 0;
  for (const std::string& column : columns) {
    const auto it = amounts.find(column);
    const Cents amount = it == amounts.end() ? 0 : it->second;
    map[column] = from_cents(amount);
    sum = add_cents(sum, amount);
  }
  if (grand) map[GRAND_TOTAL_KEY] = from_cents(sum);
  return map;
}

// The printed row: one cell per column, then the total.
Json cells_json(const std::vector<std::string>& columns, const std::map<std::string, Cents>& amounts, Cents total,
                std::int64_t account_id, const PropertyPl& report) {
  Json cells = Json::array();
  for (const std::string& column : columns) {
    const auto it = amounts.find(column);
    const Cents amount = it == amounts.end() ? 0 : it->second;
    Json cell = {{"text", money_text(amount)}};
    // An account id of 0 marks a totals row, which has no single account to open; a zero amount
    // gets no link either.
    if (account_id != 0 && amount != 0) {
      cell["href"] = account_detail_href(account_id, report.start, report.end, column == UNASSIGNED_COLUMN ? "" : column);
    }
    cells.push_back(cell);
  }
  Json cell = {{"text", money_text(total)}, {"total", true}};
  if (account_id != 0) cell["href"] = account_detail_href(account_id, report.start, report.end);
  cells.push_back(cell);
  return cells;
}

// Here by_prop holds just the columns the account has lines in, while cells is padded to every
// column. A column whose debits and credits cancel stays in by_prop as zero.
Json accounts_json(const std::vector<PropertyPlAccount>& accounts, const PropertyPl& report) {
  Json list = Json::array();
  for (const PropertyPlAccount& a : accounts) {
    Json by_prop = Json::object();
    for (const std::string& column : report.columns) {
      const auto it = a.by_prop.find(column);
      if (it != a.by_prop.end()) by_prop[column] = from_cents(it->second);
    }
    list.push_back({{"id", a.id},
                    {"code", a.code},
                    {"name", a.name},
                    {"type", a.type},
                    {"by_prop", by_prop},
                    {"total", from_cents(a.total)},
                    {"cells", cells_json(report.columns, a.by_prop, a.total, a.id, report)}});
  }
  return list;
}

// Walks the report's columns and skips those the section has no amount for, so the total agrees
// with the cells printed beside it.
Cents sum_over(const std::vector<std::string>& columns, const std::map<std::string, Cents>& amounts) {
  Cents sum = 0;
  for (const std::string& column : columns) {
    const auto it = amounts.find(column);
    if (it != amounts.end()) sum = add_cents(sum, it->second);
  }
  return sum;
}

}  // namespace

// A column none of the section's accounts use is absent from the result, so callers must test for
// it before calling at().
std::map<std::string, Cents> PropertyPl::column_totals(const std::vector<PropertyPlAccount>& section) const {
  std::map<std::string, Cents> totals;
  for (const PropertyPlAccount& account : section) {
    for (const auto& [column, amount] : account.by_prop) totals[column] = add_cents(totals[column], amount);
  }
  return totals;
}

// Both dates belong to the period and are bound as text. The query yields one row per account and
// segment, already summed.
PropertyPl property_pl(SQLite::Database& db, const std::string& start, const std::string& end) {
  PropertyPl report;
  report.start = start;
  report.end = end;
  // The period's entries by the date index, each joined to its lines.
  SQLite::Statement query(db,
                          "SELECT a.id, a.code, a.name, a.type, " + LINE_SEGMENT_SQL + ", SUM(l.debit), SUM(l.credit) "
                          "FROM transactions t CROSS JOIN transaction_lines l ON l.transaction_id = t.id "
                          "JOIN accounts a ON a.id = l.account_id "
                          "WHERE t.date >= ?1 AND t.date <= ?2 AND a.type IN ('income', 'expense') "
                          "GROUP BY a.id, " + LINE_SEGMENT_SQL + " ORDER BY a.code, a.id");
  query.bind(1, start);
  query.bind(2, end);
  std::set<std::string> used;
  std::vector<PropertyPlAccount> accounts;
  while (query.executeStep()) {
    const std::int64_t id = query.getColumn(0).getInt64();
    // The ordering by code and id keeps an account's rows together, so comparing with the last
    // account is enough, even when two accounts share a code.
    if (accounts.empty() || accounts.back().id != id) {
      accounts.push_back({id, query.getColumn(1).getString(), query.getColumn(2).getString(),
                          query.getColumn(3).getString(), {}, 0});
    }
    PropertyPlAccount& account = accounts.back();
    const std::string tag = query.getColumn(4).getString();
    const std::string column = tag.empty() ? UNASSIGNED_COLUMN : tag;
    const Cents net = subtract_cents(query.getColumn(5).getInt64(), query.getColumn(6).getInt64());
    // The net is debit minus credit: a credit of 500.00 gives -50000 cents, and a sign of -1 turns
    // that into 50000, so ordinary income reads as positive.
    const Cents amount = scale_cents(net, normal_sign(account.type));
    // Added, not assigned: an empty segment and one spelled "(Unassigned)" are separate groups in
    // the query but the same column here.
    account.by_prop[column] = add_cents(account.by_prop[column], amount);
    account.total = add_cents(account.total, amount);
    used.insert(column);
  }
  // Has to follow the loop, which collects the columns in use.
  report.columns = ordered_columns(db, used);
  // Moving the accounts in query order keeps each section sorted by code. The query admits two
  // types, so whatever is not income is an expense.
  for (PropertyPlAccount& account : accounts) {
    (account.type == "income" ? report.income : report.expenses).push_back(std::move(account));
  }
  return report;
}

Json property_pl_json(const PropertyPl& r) {
  const std::map<std::string, Cents> income = r.column_totals(r.income);
  const std::map<std::string, Cents> expenses = r.column_totals(r.expenses);
  std::map<std::string, Cents> net;
  // A column may appear on one side only: 300.00 of expenses without income nets to -300.00.
  for (const std::string& column : r.columns) {
    net[column] = subtract_cents(income.contains(column) ? income.at(column) : 0,
                                 expenses.contains(column) ? expenses.at(column) : 0);
  }
  const Cents income_total = sum_over(r.columns, income);
  const Cents expense_total = sum_over(r.columns, expenses);
  const Cents net_total = subtract_cents(income_total, expense_total);
  return {{"period_start", r.start},
          {"period_end", r.end},
          {"ordered_props", r.columns},
          {"income_accts", accounts_json(r.income, r)},
          {"expense_accts", accounts_json(r.expenses, r)},
          {"inc_totals", column_map(r.columns, income, true)},
          {"exp_totals", column_map(r.columns, expenses, true)},
          {"net_by_prop", column_map(r.columns, net, true)},
          {"inc_total_cells", cells_json(r.columns, income, income_total, 0, r)},
          {"exp_total_cells", cells_json(r.columns, expenses, expense_total, 0, r)},
          {"net_cells", cells_json(r.columns, net, net_total, 0, r)}};
}

}  // namespace quilby
