// Times the Schedule E answer, as its route builds and writes it, on the
// generated company of 100,000 entries, on both bases, for the default year
// and for the whole history, and, when the ledger command is installed, its
// balance report over the same books written as a journal. Exits non-zero
// when an answer for a tax year is less than the target times faster than
// ledger; the whole history is shown for scale only.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
#include "reports/form_8825.h"
#include "reports/schedule_e.h"
#include "shell/http.h"
#include "vault/working_db.h"

namespace {

using quilby::bench::elapsed_ms;
using quilby::bench::median_ms;
using quilby::bench::ledger_installed;

using quilby::Json;

constexpr int RUNS = 9;
constexpr int LEDGER_RUNS = 3;
constexpr std::int64_t ENTRIES = 100000;
constexpr double TARGET_RATIO = 20;

struct Timing {
  std::string what;
  bool targeted;  // a tax year, the period the pages are asked for
  std::function<Json()> answer;
  double ms = 0;
  std::size_t bytes = 0;
};

}  // namespace

int main() {
  const std::unique_ptr<SQLite::Database> connection = quilby::new_mem_conn(std::nullopt);
  SQLite::Database& db = *connection;
  quilby::init_db(db);
  const std::string today = quilby::today_iso();
  auto start = std::chrono::steady_clock::now();
  const quilby::GeneratedCompany company = quilby::generate_company(db, ENTRIES, today);
  std::printf("%lld entries, %lld lines, %s to %s: posted in %.0f ms\n", static_cast<long long>(company.entries),
              static_cast<long long>(company.lines), company.first_date.c_str(), company.last_date.c_str(),
              elapsed_ms(start));

  const quilby::TaxPeriod last_year = quilby::tax_period(std::nullopt, std::nullopt, std::nullopt);
  const quilby::TaxPeriod accrual = quilby::tax_period(std::nullopt, std::nullopt, "accrual");
  const quilby::TaxPeriod history = quilby::tax_period(company.first_date, company.last_date, std::nullopt);
  std::vector<Timing> timings = {
      {"Schedule E, last year, cash (default)", true, [&] { return quilby::schedule_e_report(db, last_year); }},
      {"Schedule E, last year, accrual", true, [&] { return quilby::schedule_e_report(db, accrual); }},
      {"Schedule E, whole history, cash", false, [&] { return quilby::schedule_e_report(db, history); }},
      {"Form 8825, last year, cash", true, [&] { return quilby::form_8825_report(db, last_year); }},
  };
  for (Timing& t : timings) {
    t.ms = median_ms(RUNS, [&] {
      SQLite::Transaction read(db);  // one transaction per request, as the server takes it
      t.bytes = quilby::Answer::json(t.answer()).body.size();
    });
  }

  double ledger_ms = 0;
  if (ledger_installed()) {
    const std::filesystem::path journal = std::filesystem::temp_directory_path() / "quilby-bench-reports.ledger";
    quilby::write_ledger_journal(db, journal);
    const std::string command = "ledger -f '" + journal.string() + "' balance > /dev/null";
    int status = 0;
    ledger_ms = median_ms(LEDGER_RUNS, [&] { status = std::system(command.c_str()); });
    std::filesystem::remove(journal);
    if (status != 0) {
      std::printf("ledger -f journal balance failed (status %d)\n", status);
      return 1;
    }
  } else {
    std::printf("the ledger command is not installed: its balance report is not timed\n");
  }

  bool missed = false;
  std::printf("  %-40s %12s %11s\n", "", "request", "JSON bytes");
  for (const Timing& t : timings) {
    std::printf("  %-40s %9.2f ms %11zu", t.what.c_str(), t.ms, t.bytes);
    if (ledger_ms > 0) {
      const double ratio = ledger_ms / t.ms;
      const bool over = t.targeted && ratio < TARGET_RATIO;
      std::printf("   %6.1fx faster than ledger balance%s", ratio, over ? "  OVER TARGET" : (t.targeted ? "" : "  (for scale)"));
      missed = missed || over;
    }
    std::printf("\n");
  }
  if (ledger_ms > 0) {
    std::printf("  ledger -f journal balance %23.2f ms   (target: %.0fx, %.1f ms or less)\n", ledger_ms, TARGET_RATIO,
                ledger_ms / TARGET_RATIO);
  }
  return missed ? 1 : 0;
}
