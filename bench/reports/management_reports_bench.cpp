// Times the cash flow, budget against actual and property P&L, as their routes
// build and write them, beside the balance sheet of the same books, on
// generated companies of 100,000 and 1,000,000 entries, for this year to date
// and for a whole year. Prints figures and marks what misses 100 ms at
// 100,000 entries; asserts nothing.

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "bench_timing.h"
#include "books/dates.h"
#include "books/schema.h"
#include "company_generator.h"
#include "ledger/budgets.h"
#include "reports/budget_actual.h"
#include "reports/cash_flow.h"
#include "reports/property_pl.h"
#include "shell/http.h"
#include "statements/balance_sheet.h"
#include "vault/working_db.h"

namespace {

using quilby::Json;
using quilby::bench::elapsed_ms;
using quilby::bench::median_ms;

constexpr int RUNS = 9;
constexpr double TARGET_MS = 100;
constexpr std::int64_t TARGET_ENTRIES = 100000;

// A budget for the last full year of every income and expense account: a
// figure per month and one for the year, as the grid would save it.
std::int64_t make_budget(SQLite::Database& db, std::int64_t year, const std::string& tag) {
  quilby::Budget budget;
  budget.name = tag.empty() ? "Company plan" : tag + " plan";
  budget.fiscal_year = year;
  budget.property_tag = tag;
  const std::int64_t id = quilby::create_budget(db, budget);
  std::vector<quilby::BudgetFigure> figures;
  SQLite::Statement accounts(db, "SELECT id FROM accounts WHERE type IN ('income', 'expense')");
  while (accounts.executeStep()) {
    for (int period = 0; period <= 12; ++period) figures.push_back({accounts.getColumn(0).getInt64(), period, 100000});
  }
  quilby::replace_budget_figures(db, id, figures);
  return id;
}

void run(std::int64_t entries) {
  const std::unique_ptr<SQLite::Database> connection = quilby::new_mem_conn(std::nullopt);
  SQLite::Database& db = *connection;
  quilby::init_db(db);
  const std::string today = quilby::today_iso();
  const auto start = std::chrono::steady_clock::now();
  const quilby::GeneratedCompany company = quilby::generate_company(db, entries, today);
  const std::int64_t last_year = std::stoll(today.substr(0, 4)) - 1;
  std::int64_t company_budget = 0;
  std::int64_t property_budget = 0;
  {
    SQLite::Transaction write(db);
    company_budget = make_budget(db, last_year, "");
    property_budget = make_budget(db, last_year, company.properties.front());
    write.commit();
  }
  std::printf("\n%lld entries, %lld lines, %s to %s: posted in %.0f ms\n", static_cast<long long>(company.entries),
              static_cast<long long>(company.lines), company.first_date.c_str(), company.last_date.c_str(),
              elapsed_ms(start));

  const std::string year_start = today.substr(0, 4) + "-01-01";
  const std::string ly = std::to_string(last_year);
  struct Timing {
    std::string what;
    std::function<quilby::Answer()> answer;
  };
  const std::vector<Timing> timings = {
      {"balance sheet, today", [&] { return quilby::Answer::json(quilby::balance_sheet_json(quilby::balance_sheet(db, today))); }},
      {"cash flow, this year to date", [&] { return quilby::Answer::json(quilby::cash_flow_json(quilby::cash_flow(db, year_start, today))); }},
      {"cash flow, last year", [&] { return quilby::Answer::json(quilby::cash_flow_json(quilby::cash_flow(db, ly + "-01-01", ly + "-12-31"))); }},
      {"budget against actual, last year", [&] { return quilby::Answer::json(quilby::budget_actual_json(quilby::budget_actual(db, company_budget, std::nullopt, std::nullopt))); }},
      {"budget against actual, one property", [&] { return quilby::Answer::json(quilby::budget_actual_json(quilby::budget_actual(db, property_budget, std::nullopt, std::nullopt))); }},
      {"budget against actual, CSV", [&] { return quilby::Answer::text(quilby::budget_actual_csv(quilby::budget_actual(db, company_budget, std::nullopt, std::nullopt))); }},
      {"property P&L, this year to date", [&] { return quilby::Answer::json(quilby::property_pl_json(quilby::property_pl(db, year_start, today))); }},
      {"property P&L, last year", [&] { return quilby::Answer::json(quilby::property_pl_json(quilby::property_pl(db, ly + "-01-01", ly + "-12-31"))); }},
  };
  std::printf("  %-40s %12s %11s\n", "", "request", "bytes");
  for (const Timing& t : timings) {
    std::size_t bytes = 0;
    const double ms = median_ms(RUNS, [&] {
      SQLite::Transaction read(db);  // one transaction per request, as the server takes it
      bytes = t.answer().body.size();
    });
    const bool over = entries == TARGET_ENTRIES && ms > TARGET_MS;
    std::printf("  %-40s %9.2f ms %11zu%s\n", t.what.c_str(), ms, bytes, over ? "  OVER 100 ms" : "");
  }
}

}  // namespace

int main() {
  for (const std::int64_t entries : {TARGET_ENTRIES, std::int64_t{1000000}}) run(entries);
  return 0;
}
