/*
 * Compares a chosen budget with ledger activity over a window of dates. budget_actual picks the
 * budget and window, works out which months are covered, loads the planned figures and account
 * totals, and builds the income and expense rows, from which the totals are summed. Planned and
 * posted amounts start as whole cents and become currency units in section_rows; from there each
 * figure is rounded to two places before it is used again. The JSON and CSV functions only format
 * the finished report and do not touch the database.
 */
#include "reports/budget_actual.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include <SQLiteCpp/Statement.h>

#include "reports/report_figures.h"
#include "statements/account_totals.h"

namespace quilby {

namespace {

// The month must be 1 to 12, since it indexes the table directly. The leap rule gives February 29
// days in 2024 and 2000, but 28 in 1900.
int days_in_month(std::int64_t year, int month) {
  static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : DAYS[month - 1];
}

// Zero padding is what lets callers compare dates as text: "2025-09-30" sorts before "2025-10-01",
// which "2025-9-30" would not.
std::string iso_day(std::int64_t year, int month, int day) {
  char text[32];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02d", static_cast<long long>(year), month, day);
  return text;
}

// Both parts may be filled for one account. They are kept apart because only the annual part is
// prorated; the monthly part already holds just the covered months.
struct Planned {
  Cents annual = 0;
  Cents covered_months = 0;
};

// Each account's annual figures and its figures for covered months.
std::map<std::int64_t, Planned> planned_by_account(SQLite::Database& db, std::int64_t budget_id,
                                                   const std::array<bool, 12>& covered) {
  SQLite::Statement query(db,
                          "SELECT account_id, period, SUM(amount) FROM budget_lines WHERE budget_id = ? "
                          "GROUP BY account_id, period");
  query.bind(1, budget_id);
  std::map<std::int64_t, Planned> planned;
  while (query.executeStep()) {
    Planned& p = planned[query.getColumn(0).getInt64()];
    const int period = query.getColumn(1).getInt();
    const Cents amount = query.getColumn(2).getInt64();
    // Period 0 holds a figure for the whole year and 1 to 12 a figure for that month; other
    // periods are ignored. The query has already summed several lines for the same account and
    // period.
    if (period == 0) p.annual = add_cents(p.annual, amount);
    if (period >= 1 && period <= 12 && covered[period - 1]) p.covered_months = add_cents(p.covered_months, amount);
  }
  return planned;
}

// Rows follow the accounts found in the totals, not the plan, so a budget line adds a row only
// when its account is among them. An account without budget lines gets a budget of 0.
std::vector<BudgetRow> section_rows(const std::vector<AccountTotal>& totals, const std::string& type,
                                    const std::map<std::int64_t, Planned>& planned, double prorate) {
  std::vector<BudgetRow> rows;
  for (const AccountFigure& account : active_of_class(totals, type).accounts) {
    const auto p = planned.find(account.id);
    // An annual 120000 cents with three months covered gives 1200.00 * 0.25 = 300.00; a further
    // 5000 cents planned for a covered month brings the budget to 350.00.
    const double budget =
        p == planned.end() ? 0.0 : p->second.annual / 100.0 * prorate + p->second.covered_months / 100.0;
    BudgetRow row = budget_row(type == "income", budget, account.balance / 100.0);
    // Both figures are already rounded to cents, so less than half a cent means zero. An account
    // with neither plan nor activity is left out.
    if (std::abs(row.budget) < 0.005 && std::abs(row.actual) < 0.005) continue;
    row.account_id = account.id;
    row.code = account.code;
    row.name = account.name;
    rows.push_back(row);
  }
  return rows;
}

// The figure and its printed text; a variance is printed with its sign.
void money_pair(Json& out, const std::string& key, double units) {
  out[key] = units;
  // Matches income_var, expense_var, net_var and a row's own variance. Only a figure above zero
  // gets the plus sign; zero is printed without one.
  const bool signed_text = key.ends_with("var") || key == "variance";
  out[key + "_text"] = (signed_text && units > 0 ? "+" : "") + money_text(cents_of(units));
}

Json rows_json(const std::vector<BudgetRow>& rows, const BudgetActual& report) {
  Json list = Json::array();
  const std::string property = report.budget ? report.budget->property_tag : "";
  for (const BudgetRow& row : rows) {
    Json out = {{"id", row.account_id}, {"code", row.code}, {"name", row.name}};
    money_pair(out, "budget", row.budget);
    money_pair(out, "actual", row.actual);
    money_pair(out, "variance", row.variance);
    out["pct"] = row.pct ? Json(*row.pct) : Json();
    char pct[32];
    if (row.pct) std::snprintf(pct, sizeof pct, "%+.1f%%", *row.pct);
    out["pct_text"] = row.pct ? std::string(pct) : std::string("—");
    // A variance of exactly zero counts as favourable.
    out["favourable"] = row.variance >= 0;
    // The bar: actual as a share of the budget, full when there is no budget.
    const double share = row.budget > 0 ? row.actual / row.budget * 100 : (row.actual != 0 ? 100 : 0);
    // An actual of 200 against a budget of 300 gives 66, as the cast drops the fraction.
    // Overspending stops at 100 and a negative actual at 0, so the bar stays within its track.
    out["bar_pct"] = static_cast<int>(std::clamp(share, 0.0, 100.0));
    out["href"] = account_detail_href(row.account_id, report.start, report.end, property);
    list.push_back(out);
  }
  return list;
}

Json budget_json(const Budget& b) {
  return {{"id", b.id}, {"name", b.name}, {"fiscal_year", b.fiscal_year}, {"property_tag", b.property_tag}};
}

// "Plan (FY2026) · Maple", as the page names a budget.
std::string budget_label(const Budget& b) {
  return b.name + " (FY" + std::to_string(b.fiscal_year) + ")" + (b.property_tag.empty() ? "" : " · " + b.property_tag);
}

// A cell with a comma, quote or line break is wrapped in quotes and its own quotes are doubled:
// Rent, "A" becomes "Rent, ""A""".
void csv_cell(std::string& out, const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void csv_record(std::string& out, const std::vector<std::string>& cells) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += ',';
    csv_cell(out, cells[i]);
  }
  out += "\r\n";
}

}  // namespace

std::array<bool, 12> covered_months(std::int64_t fiscal_year, const std::string& start, const std::string& end) {
  std::array<bool, 12> covered{};
  for (int month = 1; month <= 12; ++month) {
    // One shared day is enough to cover a month: a window from 2025-01-31 to 2025-03-01 covers
    // January, February and March.
    covered[month - 1] = iso_day(fiscal_year, month, 1) <= end &&
                         iso_day(fiscal_year, month, days_in_month(fiscal_year, month)) >= start;
  }
  return covered;
}

BudgetRow budget_row(bool income, double budget, double actual) {
  BudgetRow row;
  row.budget = round_half_even(budget, 2);
  row.actual = round_half_even(actual, 2);
  // With a budget of 1000 and an actual of 1200, income gives +200 and +20.0%, while an expense
  // gives -200 and -20.0%. The difference is rounded again because subtracting binary fractions
  // can leave a tiny remainder.
  row.variance = round_half_even(income ? row.actual - row.budget : row.budget - row.actual, 2);
  if (row.budget != 0) row.pct = round_half_even(row.variance / row.budget * 100, 1);
  return row;
}

// Sums the rows' rounded figures, so the totals agree with the rows as shown.
BudgetTotals budget_totals(const std::vector<BudgetRow>& income, const std::vector<BudgetRow>& expense) {
  double ib = 0, ia = 0, eb = 0, ea = 0;
  for (const BudgetRow& row : income) ib += row.budget, ia += row.actual;
  for (const BudgetRow& row : expense) eb += row.budget, ea += row.actual;
  BudgetTotals t;
  t.income_budget = round_half_even(ib, 2);
  t.income_actual = round_half_even(ia, 2);
  t.expense_budget = round_half_even(eb, 2);
  t.expense_actual = round_half_even(ea, 2);
  t.income_var = round_half_even(t.income_actual - t.income_budget, 2);
  t.expense_var = round_half_even(t.expense_budget - t.expense_actual, 2);
  t.net_budget = round_half_even(t.income_budget - t.expense_budget, 2);
  t.net_actual = round_half_even(t.income_actual - t.expense_actual, 2);
  // Budgeted income 1000 and expense 600 against actual 1100 and 650 give nets of 400 and 450, so
  // +50: the income variance of +100 plus the expense variance of -50.
  t.net_var = round_half_even(t.net_actual - t.net_budget, 2);
  return t;
}

BudgetActual budget_actual(SQLite::Database& db, std::optional<std::int64_t> budget_id,
                           std::optional<std::string> start, std::optional<std::string> end) {
  BudgetActual report;
  report.budgets = list_budgets(db);
  // Without a budget there is no fiscal year to take a window from, so start, end, rows and totals
  // keep their defaults.
  if (report.budgets.empty()) return report;
  report.budget = report.budgets.front();
  for (const Budget& b : report.budgets) {
    if (budget_id && b.id == *budget_id) report.budget = b;
  }
  const std::int64_t year = report.budget->fiscal_year;
  report.start = start.value_or(iso_day(year, 1, 1));
  report.end = end.value_or(iso_day(year, 12, 31));

  const std::array<bool, 12> covered = covered_months(year, report.start, report.end);
  // Proration goes by whole months, not days: a window from 15 January to 10 March counts three
  // months, or 0.25 of the annual figures. Actuals still follow the exact dates.
  const double prorate = static_cast<double>(std::count(covered.begin(), covered.end(), true)) / 12.0;
  const std::map<std::int64_t, Planned> planned = planned_by_account(db, report.budget->id, covered);
  const std::vector<AccountTotal> totals = account_totals(db, {report.start, report.end, report.budget->property_tag});
  report.income = section_rows(totals, "income", planned, prorate);
  report.expense = section_rows(totals, "expense", planned, prorate);
  report.totals = budget_totals(report.income, report.expense);
  return report;
}

Json budget_actual_json(const BudgetActual& r) {
  Json budgets = Json::array();
  for (const Budget& b : r.budgets) {
    Json row = budget_json(b);
    row["selected"] = r.budget && r.budget->id == b.id;
    row["label"] = budget_label(b);
    budgets.push_back(row);
  }
  Json totals = Json::object();
  // Without a budget the totals stay an empty object rather than a set of zeros.
  if (r.budget) {
    const BudgetTotals& t = r.totals;
    for (const auto& [key, value] : {std::pair{"income_budget", t.income_budget}, {"income_actual", t.income_actual},
                                     {"income_var", t.income_var}, {"expense_budget", t.expense_budget},
                                     {"expense_actual", t.expense_actual}, {"expense_var", t.expense_var},
                                     {"net_budget", t.net_budget}, {"net_actual", t.net_actual}, {"net_var", t.net_var}}) {
      money_pair(totals, key, value);
    }
  }
  return {{"budgets", budgets},
          {"budget", r.budget ? budget_json(*r.budget) : Json()},
          {"selected_id", r.budget ? Json(r.budget->id) : Json()},
          {"rows_income", rows_json(r.income, r)},
          {"rows_expense", rows_json(r.expense, r)},
          {"totals", totals},
          {"period_start", r.start},
          {"period_end", r.end},
          {"has_budget", r.budget.has_value()},
          {"budget_label", r.budget ? budget_label(*r.budget) : ""}};
}

std::string budget_actual_csv(const BudgetActual& r) {
  std::string out;
  csv_record(out, {"Section", "Account Code", "Account Name", "Budget", "Actual", "Variance"});
  for (const auto& [section, rows] : {std::pair{"Income", &r.income}, std::pair{"Expense", &r.expense}}) {
    for (const BudgetRow& row : *rows) {
      csv_record(out, {section, row.code, row.name, shortest_decimal(row.budget), shortest_decimal(row.actual),
                       shortest_decimal(row.variance)});
    }
  }
  // The closing Net record needs a budget; without one the file is just its header.
  if (r.budget) {
    csv_record(out, {"Net", "", "", shortest_decimal(r.totals.net_budget), shortest_decimal(r.totals.net_actual),
                     shortest_decimal(r.totals.net_var)});
  }
  return out;
}

}  // namespace quilby
