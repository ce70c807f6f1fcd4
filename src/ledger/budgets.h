#pragma once
// Budgets: a named set of planned amounts per account for one fiscal year, for
// the whole company or one property, and their figures (period 1-12 a month,
// 0 the year as a whole). Functions take the caller's connection and run
// inside the caller's transaction.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "books/money.h"
#include "base/json.h"

namespace quilby {

struct Budget {
  std::int64_t id = 0;
  std::string name;
  std::int64_t fiscal_year = 0;
  std::string property_tag;  // '' = the whole company
  std::string created_at;
};

struct BudgetFigure {
  std::int64_t account_id = 0;
  int period = 0;
  Cents amount = 0;
};

// Newest fiscal year first, then by name.
std::vector<Budget> list_budgets(SQLite::Database& db);
std::optional<Budget> find_budget(SQLite::Database& db, std::int64_t id);

// The create body read in order: a trimmed non-empty name, a whole-number
// fiscal year, the property tag as sent ('' when absent or null). 400 otherwise.
Budget budget_input(const Json& body);

// Inserts the budget with its audit row; returns the new id.
std::int64_t create_budget(SQLite::Database& db, const Budget& budget);

// Deletes the budget and its figures with an audit row; 404 when there is none.
void delete_budget(SQLite::Database& db, std::int64_t id);

// The budget's figures in stored order; 404 when there is no such budget.
std::vector<BudgetFigure> budget_figures(SQLite::Database& db, std::int64_t id);

// The figures of a replace request: elements without a whole-number account
// or period, with a period outside 0-12, or with a zero amount are passed
// over. An amount that is not money, an account that does not exist and a
// repeated (account, period) refuse the whole list with a 400 naming the
// element. Checks everything before the caller writes anything.
std::vector<BudgetFigure> budget_figures_input(SQLite::Database& db, const Json& lines);

// Replaces every figure of the budget by `figures` with an audit row; 404
// when there is no such budget. Returns the number stored.
std::size_t replace_budget_figures(SQLite::Database& db, std::int64_t id, const std::vector<BudgetFigure>& figures);

}  // namespace quilby
