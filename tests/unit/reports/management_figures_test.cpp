/*
 * Tests the arithmetic and text behind management reports: cash flow sections, the months a budget
 * window covers, budget variances, rounding, report links and the CSV export. The tests call plain
 * functions, share no state and need no database. Most run a table of cases; the CSV test builds a
 * small report by hand and takes its totals from budget_totals.
 */
#include <gtest/gtest.h>

#include <string>

#include "reports/budget_actual.h"
#include "reports/cash_flow.h"
#include "reports/report_figures.h"

namespace quilby {
namespace {

TEST(CashFlowRouting, SectionByClassAndCodeRange) {
  struct Case {
    const char* type;
    const char* code;
    CashFlowSection section;
  };
  // The cases sit on both sides of each range end. Assets from 1100 to 1899 and liabilities from
  // 2000 to 2899 are operating, and equity from 3200 to 3299 is left out. Codes that are not
  // numbers, or are empty, get the same section as codes outside the range, and spaces around a
  // code are ignored.
  const Case cases[] = {
      {"asset", "1099", CashFlowSection::investing},   {"asset", "1100", CashFlowSection::operating},
      {"asset", "1500", CashFlowSection::operating},   {"asset", "1899", CashFlowSection::operating},
      {"asset", "1900", CashFlowSection::investing},   {"asset", "EQ-1", CashFlowSection::investing},
      {"asset", " 1200 ", CashFlowSection::operating}, {"liability", "1999", CashFlowSection::financing},
      {"liability", "2000", CashFlowSection::operating}, {"liability", "2600", CashFlowSection::operating},
      {"liability", "2899", CashFlowSection::operating}, {"liability", "2900", CashFlowSection::financing},
      {"liability", "L-X", CashFlowSection::financing}, {"equity", "3000", CashFlowSection::financing},
      {"equity", "3100", CashFlowSection::financing},  {"equity", "3199", CashFlowSection::financing},
      {"equity", "3200", CashFlowSection::left_out},   {"equity", "3299", CashFlowSection::left_out},
      {"equity", "3300", CashFlowSection::financing},  {"equity", "", CashFlowSection::financing},
  };
  for (const Case& c : cases) EXPECT_EQ(cash_flow_section(c.type, c.code), c.section) << c.type << " " << c.code;
}

TEST(BudgetWindow, CoveredMonthsOverlapTheWindow) {
  struct Case {
    std::int64_t year;
    const char* start;
    const char* end;
    const char* months;  // one mark per month, x where covered
  };
  // One day is enough to cover a month: February 28 to March 1 marks two. A window that ends
  // before it starts covers none, even when its ends lie in neighbouring months.
  const Case cases[] = {
      {2025, "2025-01-01", "2025-07-31", "xxxxxxx....."},
      {2025, "2025-03-15", "2025-03-20", "..x........."},
      {2025, "2025-02-28", "2025-03-01", ".xx........."},
      {2024, "2024-02-29", "2024-02-29", ".x.........."},
      {2025, "2024-06-01", "2026-06-01", "xxxxxxxxxxxx"},
      {2025, "2026-01-01", "2026-12-31", "............"},
      {2025, "2025-05-01", "2025-04-30", "............"},
  };
  for (const Case& c : cases) {
    std::string marks;
    for (bool covered : covered_months(c.year, c.start, c.end)) marks += covered ? 'x' : '.';
    EXPECT_EQ(marks, c.months) << c.start << " to " << c.end;
  }
}

TEST(BudgetVariance, SignedFavourablyAndPercentOfBudget) {
  struct Case {
    bool income;
    double budget, actual;
    double variance;
    std::optional<double> pct;
  };
  // A positive variance is favourable, so 1250 against a budget of 1000 gives -250 for an expense
  // and 250 for income. A zero budget has no percentage, which keeps the division by zero out.
  const Case cases[] = {
      {false, 1000, 1250, -250, -25.0},
      {false, 1000, 750, 250, 25.0},
      {true, 0, 100, 100, std::nullopt},
      {true, 1000, 1250, 250, 25.0},
      {true, 583.333333, 0, -583.33, -100.0},
      {false, 300, 299.995, 0.0, 0.0},  // 299.995 is stored just above the half
      {false, 3, 2, 1, 33.3},
  };
  for (const Case& c : cases) {
    const BudgetRow row = budget_row(c.income, c.budget, c.actual);
    // Exact comparison of doubles works because the results are already rounded, the variance to
    // two decimals and the percentage to one.
    EXPECT_EQ(row.variance, c.variance) << c.budget << " " << c.actual;
    EXPECT_EQ(row.pct, c.pct) << c.budget << " " << c.actual;
  }
}

TEST(ReportFigures, RoundsTheBinaryValueHalfToEvenAndWritesShortestDecimals) {
  struct Case {
    double value;
    int decimals;
    double rounded;
    const char* text;
  };
  // 0.125 and 0.375 are exact in binary, so they are true halves and go to the even digit. 2.675
  // is stored slightly below the half and becomes 2.67.
  const Case cases[] = {
      {0.125, 2, 0.12, "0.12"},    {0.375, 2, 0.38, "0.38"},  {2.675, 2, 2.67, "2.67"},
      {1200, 2, 1200, "1200.0"},   {583.3333, 2, 583.33, "583.33"}, {-0.001, 2, 0, "0.0"},
      {0.25, 1, 0.2, "0.2"},       {-33.35, 1, -33.4, "-33.4"}, {999999999999.99, 2, 999999999999.99, "999999999999.99"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(round_half_even(c.value, c.decimals), c.rounded) << c.value;
    // The text check also catches a negative zero, which compares equal to 0 as a number: -0.001
    // must print as 0.0 without a sign.
    EXPECT_EQ(shortest_decimal(round_half_even(c.value, c.decimals)), c.text) << c.value;
  }
  // The ampersand in the property name must be encoded, or it would start a new query parameter.
  EXPECT_EQ(account_detail_href(7, "2025-01-01", "2025-01-31", "Elm & Co"),
            "/#/reports?view=account-detail&account=7&start=2025-01-01&end=2025-01-31&property=Elm%20%26%20Co");
}

TEST(BudgetActualCsv, QuotesOnlyWhereNeededWithCrlfEnds) {
  BudgetActual report;
  report.budget = Budget{1, "Plan", 2025, "", ""};
  report.income = {{1, "4000", "Rent, \"main\"", 1200, 1250.5, 50.5, 4.2}};
  report.expense = {{2, "6010", "Line\nbreak", 583.33, 0, 583.33, 100.0}};
  // Net is income less expense: 1200 - 583.33 = 616.67 budgeted and 1250.5 actual. Its variance
  // adds the two favourable ones, 50.5 + 583.33 = 633.83.
  report.totals = budget_totals(report.income, report.expense);
  EXPECT_EQ(budget_actual_csv(report),
            "Section,Account Code,Account Name,Budget,Actual,Variance\r\n"
            "Income,4000,\"Rent, \"\"main\"\"\",1200.0,1250.5,50.5\r\n"
            "Expense,6010,\"Line\nbreak\",583.33,0.0,583.33\r\n"
            "Net,,,616.67,1250.5,633.83\r\n");
}

}  // namespace
}  // namespace quilby
