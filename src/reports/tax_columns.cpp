/*
 * Supplies what a tax report needs around its form lines: the period from the query, the rows with
 * their property columns, sums per line and the page's totals. read_tax_rows comes first and
 * settles the column order; a report then feeds its rows to LineSheet::add and passes the same
 * columns to the functions that write JSON. Amounts stay in cents keyed by column name until they
 * are written, and a missing column is written as zero.
 */
#include "reports/tax_columns.h"

#include <algorithm>

#include "books/dates.h"
#include "ledger/properties.h"

namespace quilby {

namespace {

int previous_year() { return current_year() - 1; }

}  // namespace

// Each missing date falls back to last calendar year on its own, and a basis other than accrual
// means cash. The tax year comes from the end date: 2023-07-01 to 2024-06-30 is tax year 2024.
TaxPeriod tax_period(const std::optional<std::string>& start, const std::optional<std::string>& end,
                     const std::optional<std::string>& basis) {
  const std::string last_year = std::to_string(previous_year());
  TaxPeriod period{start.value_or(last_year + "-01-01"), end.value_or(last_year + "-12-31"),
                   basis == "accrual" ? "accrual" : "cash", previous_year()};
  const std::string head = period.end.substr(0, 4);
  // Four digits are required before stoi, which would throw on text such as "abcd". Otherwise the
  // year stays last year.
  const bool digits = head.size() == 4 && std::all_of(head.begin(), head.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (digits) period.year = std::stoi(head);
  return period;
}

std::string column_of(const std::string& tag) { return tag.empty() ? UNASSIGNED_COLUMN : tag; }

// Defined Oak, Elm with rows for Ash, Elm, Oak and "(Unassigned)" gives Oak, Elm, Ash,
// "(Unassigned)". `placed` keeps a repeated name from producing a second column.
std::vector<std::string> order_columns(const std::vector<std::string>& defined, const std::set<std::string>& with_rows) {
  std::vector<std::string> columns;
  std::set<std::string> placed;
  for (const std::string& name : defined) {
    if (with_rows.contains(name) && placed.insert(name).second) columns.push_back(name);
  }
  for (const std::string& tag : with_rows) {
    if (tag != UNASSIGNED_COLUMN && !placed.contains(tag)) columns.push_back(tag);
  }
  // Skipped when a defined property of that very name already has the column.
  if (with_rows.contains(UNASSIGNED_COLUMN) && !placed.contains(UNASSIGNED_COLUMN)) columns.push_back(UNASSIGNED_COLUMN);
  return columns;
}

Cents column_sum(const ByColumn& amounts) {
  Cents sum = 0;
  for (const auto& [column, cents] : amounts) sum = add_cents(sum, cents);
  return sum;
}

Json column_amounts(const ByColumn& amounts, const std::vector<std::string>& columns) {
  Json out = Json::object();
  for (const std::string& column : columns) {
    const auto found = amounts.find(column);
    out[column] = from_cents(found == amounts.end() ? Cents{0} : found->second);
  }
  return out;
}

// The texts carry no column names, so their position is their only link to the headings; pass the
// same `columns` for both.
Json column_texts(const ByColumn& amounts, const std::vector<std::string>& columns) {
  Json out = Json::array();
  for (const std::string& column : columns) {
    const auto found = amounts.find(column);
    out.push_back(money_text(found == amounts.end() ? Cents{0} : found->second));
  }
  return out;
}

// Keeps two tallies in step, one per line and one per account within the line, so the accounts
// under a line add up to it. Both start at zero when a line, account or column is first seen.
void LineSheet::add(const std::string& line, const IncomeExpenseRow& row, const std::string& column, Cents amount) {
  Cents& cell = lines[line][column];
  cell = add_cents(cell, amount);
  LineAccount& account = accounts[line][row.code];
  account.aid = row.aid;
  account.code = row.code;
  account.name = row.account_name;
  Cents& own = account.by_prop[column];
  own = add_cents(own, amount);
}

Cents LineSheet::line_total(const std::string& line) const {
  // A line that was never added totals zero, and looking it up does not create it.
  const auto found = lines.find(line);
  return found == lines.end() ? 0 : column_sum(found->second);
}

Json LineSheet::accounts_json(const std::vector<std::string>& columns) const {
  Json out = Json::object();
  for (const auto& [line, by_code] : accounts) {
    Json list = Json::array();
    // Accounts come out by code as text within each line, padded to the full column list.
    for (const auto& [code, account] : by_code) {
      list.push_back({{"aid", account.aid}, {"code", account.code}, {"name", account.name},
                      {"by_prop", column_amounts(account.by_prop, columns)}});
    }
    out[line] = std::move(list);
  }
  return out;
}

TaxRows read_tax_rows(SQLite::Database& db, const TaxPeriod& period) {
  TaxRows read;
  std::set<std::string> with_rows;
  for (IncomeExpenseRow& row : income_expense_rows(db, period.start, period.end, period.basis)) {
    // The column is worked out and recorded before the next statements move the row and the name
    // away.
    std::string column = column_of(row.prop_tag);
    with_rows.insert(column);
    read.rows.emplace_back(std::move(row), std::move(column));
  }
  // Needs the full set of columns in use, so it follows the loop.
  read.columns = order_columns(list_property_names(db), with_rows);
  return read;
}

// The page must already hold "basis"; without it is_accrual becomes false.
void put_totals(Json& page, const std::vector<std::string>& columns, const ByColumn& income, const ByColumn& expenses) {
  ByColumn net;
  for (const std::string& column : columns) {
    const auto in = income.find(column);
    const auto out = expenses.find(column);
    // A property with expenses of 400.00 and no income shows a net of -400.00.
    net[column] = subtract_cents(in == income.end() ? 0 : in->second, out == expenses.end() ? 0 : out->second);
  }
  // The totals sum the whole maps, not just the listed columns, so `columns` must cover every key
  // for the cells to add up to them.
  const Cents income_total = column_sum(income);
  const Cents expense_total = column_sum(expenses);
  page["ordered_props"] = columns;
  page["is_accrual"] = page.value("basis", "") == "accrual";
  page["exp_by_prop"] = column_amounts(expenses, columns);
  page["net_per_prop"] = column_amounts(net, columns);
  page["income_total"] = from_cents(income_total);
  page["expense_total"] = from_cents(expense_total);
  page["net_total"] = from_cents(subtract_cents(income_total, expense_total));
  // The same figures as text for the markup.
  page["income_texts"] = column_texts(income, columns);
  page["expense_texts"] = column_texts(expenses, columns);
  page["net_texts"] = column_texts(net, columns);
  page["income_total_text"] = money_text(income_total);
  page["expense_total_text"] = money_text(expense_total);
  page["net_total_text"] = money_text(subtract_cents(income_total, expense_total));
}

}  // namespace quilby
