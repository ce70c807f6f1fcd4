#pragma once
// Budget against actual: a budget's figures, prorated to the months of its
// fiscal year that a window covers, beside the ledger's activity per income
// and expense account, with the variance (positive is favourable) and its
// percentage; as page values or as a CSV file. Call inside the caller's transaction.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "ledger/budgets.h"
#include "base/json.h"

namespace quilby {

// Which months (1-12) of `fiscal_year` overlap the window from `start` to
// `end`, compared as ISO texts.
std::array<bool, 12> covered_months(std::int64_t fiscal_year, const std::string& start, const std::string& end);

struct BudgetRow {
  std::int64_t account_id = 0;
  std::string code;
  std::string name;
  double budget = 0;  // currency units, rounded to two places
  double actual = 0;
  double variance = 0;
  std::optional<double> pct;  // one place; none when the budget is 0
};

// An account's figures as a row of its section; variance is actual - budget
// for income and budget - actual for expenses. Both rounded before use.
BudgetRow budget_row(bool income, double budget, double actual);

struct BudgetTotals {
  double income_budget = 0, income_actual = 0, income_var = 0;
  double expense_budget = 0, expense_actual = 0, expense_var = 0;
  double net_budget = 0, net_actual = 0, net_var = 0;
};

BudgetTotals budget_totals(const std::vector<BudgetRow>& income, const std::vector<BudgetRow>& expense);

struct BudgetActual {
  std::vector<Budget> budgets;
  std::optional<Budget> budget;  // none when the company keeps no budget
  std::string start, end;
  std::vector<BudgetRow> income, expense;
  BudgetTotals totals;
};

// The budget whose id is `budget_id`, else the first listed; the window
// defaults to its fiscal year.
BudgetActual budget_actual(SQLite::Database& db, std::optional<std::int64_t> budget_id,
                           std::optional<std::string> start, std::optional<std::string> end);

Json budget_actual_json(const BudgetActual& report);

// The CSV file: CRLF line ends, quotes only where needed, shortest decimals.
std::string budget_actual_csv(const BudgetActual& report);

}  // namespace quilby
