// Times the two pages of printed checks and cash diagnostics as their routes
// build them, on the generated company of 100,000 entries: the diagnostics of
// the checking account over the current year and over the last whole one, and the check of the entry
// with the most lines (a batch prints all of its entries).

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include <SQLiteCpp/SQLiteCpp.h>

#include "bench_timing.h"
#include "books/dates.h"
#include "books/schema.h"
#include "company_generator.h"
#include "reports/cash_diagnostics.h"
#include "reports/check_print.h"
#include "shell/http.h"
#include "vault/working_db.h"

namespace {

constexpr int RUNS = 9;
constexpr std::int64_t ENTRIES = 100000;

}  // namespace

int main() {
  using quilby::bench::elapsed_ms;
  using quilby::bench::median_ms;
  const std::unique_ptr<SQLite::Database> connection = quilby::new_mem_conn(std::nullopt);
  SQLite::Database& db = *connection;
  quilby::init_db(db);
  const std::string today = quilby::today_iso();
  const auto start = std::chrono::steady_clock::now();
  const quilby::GeneratedCompany company = quilby::generate_company(db, ENTRIES, today);
  std::printf("%lld entries, %lld lines to %s: posted in %.0f ms\n", static_cast<long long>(company.entries),
              static_cast<long long>(company.lines), company.last_date.c_str(), elapsed_ms(start));

  SQLite::Statement widest(db,
                           "SELECT t.id FROM transactions t JOIN transaction_lines l ON l.transaction_id = t.id "
                           "WHERE t.batch_id IS NOT NULL GROUP BY t.id ORDER BY COUNT(*) DESC, t.id LIMIT 1");
  const std::int64_t batch_member = widest.executeStep() ? widest.getColumn(0).getInt64() : 1;

  // so early in a year the current one has few movements: the last whole year shows a full one
  const std::string last_year_end = std::to_string(std::stoi(today.substr(0, 4)) - 1) + "-12-31";
  for (const std::string& as_of : {today, last_year_end}) {
    std::size_t bytes = 0;
    std::int64_t movements = 0;
    const double ms = median_ms(RUNS, [&] {
      SQLite::Transaction read(db);  // one transaction per request, as the server takes it
      const quilby::Json values = *quilby::cash_diagnostics(db, as_of);
      movements = values["total_bank_txns"].get<std::int64_t>();
      bytes = quilby::Answer::json(values).body.size();
    });
    std::printf("  cash diagnostics through %s (%6lld movements) %9.2f ms  %zu JSON bytes\n", as_of.c_str(),
                static_cast<long long>(movements), ms, bytes);
  }

  std::size_t lines = 0;
  const double check_ms = median_ms(RUNS, [&] {
    SQLite::Transaction read(db);
    const quilby::Json values = *quilby::check_values(db, batch_member);
    lines = values["category_lines"].size();
  });
  std::printf("  check of a batch (entry %lld, %zu category lines) %9.2f ms\n", static_cast<long long>(batch_member), lines,
              check_ms);
  return 0;
}
