// Times the equity statement, trial balance, daily balance and depreciation
// pages as their routes build and render them, on a generated company of
// 100,000 entries, and the daily balance of the busiest account over a whole
// year on one of 1,000,000. Exits non-zero when a page of the smaller books
// takes longer than the target.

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
#include "reports/daily_balance.h"
#include "reports/depreciation_report.h"
#include "reports/equity_statement.h"
#include "reports/trial_balance.h"
#include "shell/pages.h"
#include "vault/working_db.h"

namespace {

using quilby::Json;
using quilby::bench::elapsed_ms;
using quilby::bench::median_ms;

// Passes per page; the figure printed for a page is their median, so one slow pass does not decide
// it.
constexpr int RUNS = 9;
constexpr double TARGET_MS = 100;

// The caller fills in what, page and values; run() writes ms and bytes. Values is a callable so
// that the report is computed again on each timed pass, not once beforehand.
struct Timing {
  std::string what;
  std::string page;
  std::function<Json()> values;
  double ms = 0;
  std::size_t bytes = 0;
};

// Owns the database. The page callables in main() only refer to it, so a Books must outlive the
// timings built on it.
struct Books {
  std::unique_ptr<SQLite::Database> connection;
  quilby::GeneratedCompany company;
};

Books generate(std::int64_t entries, const std::string& today) {
  Books books{quilby::new_mem_conn(std::nullopt), {}};
  quilby::init_db(*books.connection);
  // The clock starts after the schema is in place, so the printed time covers generating the
  // entries alone.
  const auto start = std::chrono::steady_clock::now();
  books.company = quilby::generate_company(*books.connection, entries, today);
  std::printf("\n%lld entries, %lld lines, %s to %s: posted in %.0f ms\n",
              static_cast<long long>(books.company.entries), static_cast<long long>(books.company.lines),
              books.company.first_date.c_str(), books.company.last_date.c_str(), elapsed_ms(start));
  return books;
}

// Prints each timing; true when every one is within `target` (0: no target).
bool run(SQLite::Database& db, std::vector<Timing>& timings, double target) {
  bool within = true;
  std::printf("  %-56s %12s %11s\n", "", "page", "HTML bytes");
  for (Timing& t : timings) {
    // The timed span covers the report's queries, the rendering and the transaction's begin and
    // end. The transaction is never committed, so it rolls back when each pass leaves the scope.
    // The byte count is overwritten on every pass and the last one stays.
    t.ms = median_ms(RUNS, [&] {
      SQLite::Transaction read(db);  // one transaction per request, as the server takes it
      t.bytes = quilby::render_template(t.page, t.values()).size();
    });
    // The comparison is strict: with a target of 100, a median of exactly 100 ms passes and 100.01
    // is over. A target of 0 is never exceeded.
    const bool over = target > 0 && t.ms > target;
    // One slow page makes the result false for good, but the loop goes on so that the remaining
    // pages are still timed and printed.
    within = within && !over;
    std::printf("  %-56s %9.2f ms %11zu%s\n", t.what.c_str(), t.ms, t.bytes, over ? "  OVER TARGET" : "");
  }
  return within;
}

}  // namespace

int main() {
  quilby::set_share_dir(QUILBY_SHARE);
  // Read once, so both companies and all date ranges share the same day even if the run passes
  // midnight.
  const std::string today = quilby::today_iso();
  // For a today of 2026-03-14 this gives 2026-01-01, and the lines below give 2025, 2025-01-01 and
  // 2025-12-31. On 1 January the range for this year is a single day.
  const std::string year_start = today.substr(0, 4) + "-01-01";
  const int last_year = std::stoi(today.substr(0, 4)) - 1;
  const std::string last_start = std::to_string(last_year) + "-01-01";
  const std::string last_end = std::to_string(last_year) + "-12-31";

  bool within = true;
  {
    // The block's end closes this in-memory database before the larger one is generated, so the
    // two are never held together.
    Books books = generate(100000, today);
    SQLite::Database& db = *books.connection;
    const std::int64_t checking = books.company.checking_id;
    // The callables capture by reference, so db, books and the dates must stay alive until run()
    // returns.
    std::vector<Timing> timings = {
        {"equity statement, this year (default)", "equity_statement.html",
         [&] { return quilby::equity_statement(db, year_start, today); }},
        {"equity statement, whole history", "equity_statement.html",
         [&] { return quilby::equity_statement(db, books.company.first_date, today); }},
        {"trial balance, today (default)", "trial_balance.html", [&] { return quilby::trial_balance(db, today); }},
        {"trial balance, first day of this year", "trial_balance.html",
         [&] { return quilby::trial_balance(db, year_start); }},
        {"daily balance, checking, this year (default)", "daily_balance.html",
         [&] { return quilby::daily_balance(db, {checking, year_start, today}); }},
        {"daily balance, checking, last year", "daily_balance.html",
         [&] { return quilby::daily_balance(db, {checking, last_start, last_end}); }},
        {"daily balance, quiet account, whole history", "daily_balance.html",
         [&] { return quilby::daily_balance(db, {books.company.quiet_id, books.company.first_date, today}); }},
        {"depreciation report, last year", "depreciation.html",
         [&] { return quilby::depreciation_report(db, last_year); }},
    };
    within = run(db, timings, TARGET_MS);
  }
  {
    Books books = generate(1000000, today);
    SQLite::Database& db = *books.connection;
    std::vector<Timing> timings = {
        {"daily balance, checking, last year", "daily_balance.html",
         [&] { return quilby::daily_balance(db, {books.company.checking_id, last_start, last_end}); }},
        {"daily balance, checking, this year (default)", "daily_balance.html",
         [&] { return quilby::daily_balance(db, {books.company.checking_id, year_start, today}); }},
    };
    // With no target the result is always true, so it is dropped; these figures are printed but do
    // not affect the exit code.
    run(db, timings, 0);
  }
  if (!within) std::printf("a page of the 100,000-entry books took longer than %.0f ms\n", TARGET_MS);
  return within ? 0 : 1;
}
