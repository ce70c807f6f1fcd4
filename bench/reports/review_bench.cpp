// Times the year-over-year page and the year-end review, as their routes
// build them (values, JSON answer and rendered page), for last year on
// generated companies of 100,000 and of 1,000,000 entries. Exits non-zero
// when a page of the 100,000-entry books takes longer than the target.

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
#include "reports/year_end_review.h"
#include "reports/year_over_year.h"
#include "shell/http.h"
#include "shell/pages.h"
#include "vault/working_db.h"

namespace {

using quilby::Json;
using quilby::bench::elapsed_ms;
using quilby::bench::median_ms;

constexpr int RUNS = 9;
constexpr double TARGET_MS = 100;

struct Page {
  const char* what;
  const char* template_name;
  std::function<Json(SQLite::Database&)> values;
};

// Prints each page's median time on books of `entries` entries; false when
// `targeted` and one of them is over the target.
bool time_pages(std::int64_t entries, bool targeted, const std::vector<Page>& pages) {
  const std::unique_ptr<SQLite::Database> connection = quilby::new_mem_conn(std::nullopt);
  SQLite::Database& db = *connection;
  quilby::init_db(db);
  const auto start = std::chrono::steady_clock::now();
  const quilby::GeneratedCompany company = quilby::generate_company(db, entries, quilby::today_iso());
  std::printf("%lld entries, %lld lines, %s to %s: posted in %.0f ms\n", static_cast<long long>(company.entries),
              static_cast<long long>(company.lines), company.first_date.c_str(), company.last_date.c_str(),
              elapsed_ms(start));
  bool met = true;
  for (const Page& page : pages) {
    std::size_t json_bytes = 0, html_bytes = 0;
    const double ms = median_ms(RUNS, [&] {
      SQLite::Transaction read(db);  // one transaction per request, as the server takes it
      const Json values = page.values(db);
      json_bytes = quilby::Answer::json(values).body.size();
      html_bytes = quilby::render_page(page.template_name, values).body.size();
    });
    const bool over = targeted && ms > TARGET_MS;
    met = met && !over;
    std::printf("  %-36s %9.2f ms %9zu JSON bytes %9zu page bytes%s\n", page.what, ms, json_bytes, html_bytes,
                over ? "  OVER TARGET" : "");
  }
  return met;
}

}  // namespace

int main() {
  quilby::set_share_dir(QUILBY_SOURCE_DIR);
  const int last_year = std::stoi(quilby::today_iso().substr(0, 4)) - 1;
  const std::vector<Page> pages = {
      {"year over year, last year, cash", "year_over_year.html",
       [&](SQLite::Database& db) { return quilby::year_over_year_report(db, {last_year, last_year - 1, "cash"}); }},
      {"year over year, last year, accrual", "year_over_year.html",
       [&](SQLite::Database& db) { return quilby::year_over_year_report(db, {last_year, last_year - 1, "accrual"}); }},
      {"year-end review, last year", "year_end_review.html",
       [&](SQLite::Database& db) { return quilby::year_end_review_report(db, last_year); }},
  };
  std::printf("target: each page %.0f ms or less on the 100,000-entry books\n", TARGET_MS);
  const bool met = time_pages(100'000, true, pages);
  time_pages(1'000'000, false, pages);
  return met ? 0 : 1;
}
