// Times each statement and the dashboard on generated companies of 10,000 and
// 100,000 entries, and, when the ledger command is installed, its balance
// report over the same books written as a journal. Prints figures; asserts nothing.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "books/dates.h"
#include "books/schema.h"
#include "company_generator.h"
#include "statements/account_detail.h"
#include "statements/balance_sheet.h"
#include "statements/dashboard.h"
#include "statements/profit_loss.h"

namespace {

using quilby::Json;

constexpr int RUNS = 9;
constexpr int LEDGER_RUNS = 3;

double elapsed_ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// Median of the runs; each run builds the answer's JSON, as the route does.
double median_ms(int runs, const std::function<void()>& run) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    ms.push_back(elapsed_ms(start));
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

bool ledger_installed() { return std::system("command -v ledger > /dev/null 2>&1") == 0; }

// An index the schema does not have yet: per-account sums read from it alone.
constexpr char AMOUNTS_INDEX[] =
    "CREATE INDEX IF NOT EXISTS idx_tl_acct_amounts ON transaction_lines(account_id, debit, credit)";

struct Timing {
  std::string what;
  std::function<Json()> statement;
  double ms = 0;
  double indexed_ms = 0;
  std::size_t bytes = 0;
};

void bench_company(std::int64_t entries, bool with_ledger) {
  SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  quilby::configure_connection(db);
  quilby::init_db(db);
  const std::string today = quilby::today_iso();
  const std::string year_start = today.substr(0, 4) + "-01-01";
  const std::string middle = std::to_string(std::stoi(today.substr(0, 4)) - 4) + today.substr(4);

  auto start = std::chrono::steady_clock::now();
  const quilby::GeneratedCompany company = quilby::generate_company(db, entries, today);
  std::printf("\n%lld entries, %lld lines, %s to %s: posted in %.0f ms\n", static_cast<long long>(company.entries),
              static_cast<long long>(company.lines), company.first_date.c_str(), company.last_date.c_str(),
              elapsed_ms(start));

  const auto time_all = [&](std::vector<Timing>& timings, double Timing::*into) {
    for (Timing& t : timings) {
      t.*into = median_ms(RUNS, [&] {
        SQLite::Transaction read(db);  // one transaction per request, as the server takes it
        t.bytes = t.statement().dump().size();
      });
    }
  };
  const std::string& property = company.properties.front();
  std::vector<Timing> timings = {
      {"profit and loss, this year",
       [&] { return quilby::profit_loss_json(quilby::profit_loss(db, {year_start, today, ""})); }},
      {"profit and loss, whole history",
       [&] { return quilby::profit_loss_json(quilby::profit_loss(db, {"", today, ""})); }},
      {"profit and loss, this year, one property",
       [&] { return quilby::profit_loss_json(quilby::profit_loss(db, {year_start, today, property})); }},
      {"balance sheet, today", [&] { return quilby::balance_sheet_json(quilby::balance_sheet(db, today)); }},
      {"balance sheet, middle of the history",
       [&] { return quilby::balance_sheet_json(quilby::balance_sheet(db, middle)); }},
      {"account detail, checking, this year",
       [&] {
         return quilby::account_detail_json(quilby::account_detail(db, company.checking_id, {year_start, today, ""}));
       }},
      {"account detail, checking, whole history",
       [&] { return quilby::account_detail_json(quilby::account_detail(db, company.checking_id, {"", today, ""})); }},
      {"dashboard", [&] { return quilby::dashboard_json(quilby::dashboard(db, std::nullopt, today)); }},
  };
  time_all(timings, &Timing::ms);
  db.exec(AMOUNTS_INDEX);
  time_all(timings, &Timing::indexed_ms);

  double ledger_ms = 0;
  if (with_ledger) {
    const std::filesystem::path journal =
        std::filesystem::temp_directory_path() / ("quilby-bench-" + std::to_string(entries) + ".ledger");
    start = std::chrono::steady_clock::now();
    quilby::write_ledger_journal(db, journal);
    std::printf("journal of %.1f MB written in %.0f ms\n", std::filesystem::file_size(journal) / 1e6,
                elapsed_ms(start));
    const std::string command = "ledger -f '" + journal.string() + "' balance > /dev/null";
    int status = 0;
    ledger_ms = median_ms(LEDGER_RUNS, [&] { status = std::system(command.c_str()); });
    std::filesystem::remove(journal);
    if (status != 0) {
      std::printf("ledger -f journal balance failed (status %d)\n", status);
      ledger_ms = 0;
    }
  }

  std::printf("  %-44s %12s %12s %10s\n", "", "schema", "+amounts idx", "JSON bytes");
  for (const Timing& t : timings) {
    std::printf("  %-44s %9.2f ms %9.2f ms %10zu", t.what.c_str(), t.ms, t.indexed_ms, t.bytes);
    if (ledger_ms > 0) std::printf("   ledger balance is %.0fx / %.0fx slower", ledger_ms / t.ms, ledger_ms / t.indexed_ms);
    std::printf("\n");
  }
  if (ledger_ms > 0) std::printf("  %-44s %9.2f ms\n", "ledger -f journal balance", ledger_ms);
}

}  // namespace

int main() {
  const bool with_ledger = ledger_installed();
  if (!with_ledger) std::printf("the ledger command is not installed: its balance report is not timed\n");
  for (const std::int64_t entries : {10000, 100000}) bench_company(entries, with_ledger);
  return 0;
}
