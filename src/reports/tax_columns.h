#pragma once
// What the two rental tax pages share: the period and basis read from the
// query, the property columns and their order, and amounts kept per column.

#include <SQLiteCpp/Database.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/json.h"
#include "books/money.h"
#include "reports/cash_basis.h"

namespace quilby {

inline constexpr char UNASSIGNED_COLUMN[] = "(Unassigned)";

struct TaxPeriod {
  std::string start;
  std::string end;
  std::string basis;  // "cash" or "accrual"
  int year = 0;       // the tax year of the day counts
};

// Absent dates are the previous calendar year; only "accrual" selects the
// accrual basis. The tax year is the first four characters of `end` when they
// are a number, else the previous calendar year.
TaxPeriod tax_period(const std::optional<std::string>& start, const std::optional<std::string>& end,
                     const std::optional<std::string>& basis);

// The column of a row's property tag: the tag, or "(Unassigned)" when empty.
std::string column_of(const std::string& tag);

// Defined properties with rows in their defined order, then other tags with
// rows in text order, then "(Unassigned)" when it has rows.
std::vector<std::string> order_columns(const std::vector<std::string>& defined, const std::set<std::string>& with_rows);

using ByColumn = std::map<std::string, Cents>;

Cents column_sum(const ByColumn& amounts);
// Property -> amount in currency units, for every one of `columns`.
Json column_amounts(const ByColumn& amounts, const std::vector<std::string>& columns);
// The amounts as "1,234.50" texts in the column order, for the page's markup.
Json column_texts(const ByColumn& amounts, const std::vector<std::string>& columns);

// Amounts placed on form lines, per column, with the accounts behind each line
// so that every figure can lead to its entries.
struct LineAccount {
  std::int64_t aid = 0;
  std::string code;
  std::string name;
  ByColumn by_prop;
};

struct LineSheet {
  std::map<std::string, ByColumn> lines;
  std::map<std::string, std::map<std::string, LineAccount>> accounts;  // line -> account code -> account

  void add(const std::string& line, const IncomeExpenseRow& row, const std::string& column, Cents amount);
  Cents line_total(const std::string& line) const;
  // Line -> the accounts on it, ordered by code, each with its amount per column.
  Json accounts_json(const std::vector<std::string>& columns) const;
};

// The period's rows with the column each belongs to, and the columns in order.
struct TaxRows {
  std::vector<std::pair<IncomeExpenseRow, std::string>> rows;
  std::vector<std::string> columns;
};
TaxRows read_tax_rows(SQLite::Database& db, const TaxPeriod& period);

// The values both pages carry about the period and the money in and out.
void put_totals(Json& page, const std::vector<std::string>& columns, const ByColumn& income, const ByColumn& expenses);

}  // namespace quilby
