// Times each statement and the dashboard, as their routes run them, on
// generated companies of 10,000 and 100,000 entries and, when the ledger
// command is installed, its balance report over the same books written as a
// journal: its balance report beside the statements and the dashboard, its
// register of the same account beside each account detail. Prints figures and
// what misses the target; asserts nothing.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "bench_timing.h"
#include "books/dates.h"
#include "books/schema.h"
#include "company_generator.h"
#include "shell/http.h"
#include "statements/account_detail.h"
#include "statements/balance_sheet.h"
#include "statements/dashboard.h"
#include "statements/profit_loss.h"
#include "vault/working_db.h"

namespace {

using quilby::bench::elapsed_ms;
using quilby::bench::median_ms;
using quilby::bench::ledger_installed;

using quilby::Json;

constexpr int RUNS = 9;
constexpr int LEDGER_RUNS = 3;

// The bar, set for the larger company: each statement at least this many
// times faster than the matching ledger report over the same books.
constexpr double TARGET_RATIO = 20;
constexpr std::int64_t TARGET_ENTRIES = 100000;

// The journal's name of an account, as write_ledger_journal writes it.
std::string ledger_account(SQLite::Database& db, std::int64_t id) {
  static const std::map<std::string, std::string> CLASS_NAMES{
      {"asset", "Assets"}, {"liability", "Liabilities"}, {"equity", "Equity"}, {"income", "Income"},
      {"expense", "Expenses"}};
  SQLite::Statement account(db, "SELECT type, name FROM accounts WHERE id = ?");
  account.bind(1, id);
  if (!account.executeStep()) return "";
  return CLASS_NAMES.at(account.getColumn(0).getString()) + ":" + account.getColumn(1).getString();
}

struct Timing {
  std::string what;
  std::string ledger_report;  // the ledger command line that answers the same question
  std::function<Json()> statement;
  double ms = 0;
  std::size_t bytes = 0;
};

void bench_company(std::int64_t entries, bool with_ledger) {
  // The server's working database: an in-memory image made by new_mem_conn,
  // into which every entry was posted.
  const std::unique_ptr<SQLite::Database> connection = quilby::new_mem_conn(std::nullopt);
  SQLite::Database& db = *connection;
  quilby::init_db(db);
  const std::string today = quilby::today_iso();
  const std::string year_start = today.substr(0, 4) + "-01-01";
  const std::string middle = std::to_string(std::stoi(today.substr(0, 4)) - 4) + today.substr(4);

  auto start = std::chrono::steady_clock::now();
  const quilby::GeneratedCompany company = quilby::generate_company(db, entries, today);
  std::printf("\n%lld entries, %lld lines, %s to %s: posted in %.0f ms\n", static_cast<long long>(company.entries),
              static_cast<long long>(company.lines), company.first_date.c_str(), company.last_date.c_str(),
              elapsed_ms(start));

  const std::string& property = company.properties.front();
  const auto detail = [&](std::int64_t account, quilby::EntryFilter period) {
    return quilby::account_detail_json(quilby::account_detail(db, account, period));
  };
  const std::string balance = "balance";
  const std::string checking_register = "register '^" + ledger_account(db, company.checking_id) + "$'";
  const std::string quiet_register = "register '^" + ledger_account(db, company.quiet_id) + "$'";
  std::vector<Timing> timings = {
      {"profit and loss, this year (default)", balance,
       [&] { return quilby::profit_loss_json(quilby::profit_loss(db, {year_start, today, ""})); }},
      {"profit and loss, whole history", balance,
       [&] { return quilby::profit_loss_json(quilby::profit_loss(db, {"", today, ""})); }},
      {"profit and loss, this year, one property", balance,
       [&] { return quilby::profit_loss_json(quilby::profit_loss(db, {year_start, today, property})); }},
      {"profit and loss, whole history, one property", balance,
       [&] { return quilby::profit_loss_json(quilby::profit_loss(db, {"", today, property})); }},
      {"balance sheet, today (default)", balance, [&] { return quilby::balance_sheet_json(quilby::balance_sheet(db, today)); }},
      {"balance sheet, middle of the history", balance,
       [&] { return quilby::balance_sheet_json(quilby::balance_sheet(db, middle)); }},
      {"account detail, checking, this year (default)", checking_register,
       [&] { return detail(company.checking_id, {year_start, today, ""}); }},
      {"account detail, checking, whole history", checking_register, [&] { return detail(company.checking_id, {"", today, ""}); }},
      {"account detail, quiet account, whole history", quiet_register, [&] { return detail(company.quiet_id, {"", today, ""}); }},
      {"dashboard", balance, [&] { return quilby::dashboard_json(quilby::dashboard(db, std::nullopt, today)); }},
  };
  for (Timing& t : timings) {
    t.ms = median_ms(RUNS, [&] {
      SQLite::Transaction read(db);  // one transaction per request, as the server takes it
      t.bytes = quilby::Answer::json(t.statement()).body.size();
    });
  }

  std::map<std::string, double> ledger_ms;
  if (with_ledger) {
    const std::filesystem::path journal =
        std::filesystem::temp_directory_path() / ("quilby-bench-" + std::to_string(entries) + ".ledger");
    start = std::chrono::steady_clock::now();
    quilby::write_ledger_journal(db, journal);
    std::printf("journal of %.1f MB written in %.0f ms\n", std::filesystem::file_size(journal) / 1e6,
                elapsed_ms(start));
    for (const Timing& t : timings) {
      if (ledger_ms.count(t.ledger_report)) continue;
      const std::string command = "ledger -f '" + journal.string() + "' " + t.ledger_report + " > /dev/null";
      int status = 0;
      const double ms = median_ms(LEDGER_RUNS, [&] { status = std::system(command.c_str()); });
      if (status != 0) std::printf("ledger -f journal %s failed (status %d)\n", t.ledger_report.c_str(), status);
      ledger_ms[t.ledger_report] = status == 0 ? ms : 0;
    }
    std::filesystem::remove(journal);
  }

  const bool targeted = entries == TARGET_ENTRIES;
  std::printf("  %-48s %12s %11s\n", "", "request", "JSON bytes");
  for (const Timing& t : timings) {
    std::printf("  %-48s %9.2f ms %11zu", t.what.c_str(), t.ms, t.bytes);
    if (const double ledger = ledger_ms[t.ledger_report]; ledger > 0) {
      const double ratio = ledger / t.ms;
      std::printf("   %5.1fx faster than ledger %s%s", ratio, t.ledger_report.substr(0, t.ledger_report.find(' ')).c_str(),
                  targeted && ratio < TARGET_RATIO ? "  OVER TARGET" : "");
    }
    std::printf("\n");
  }
  for (const auto& [report, ms] : ledger_ms) {
    if (ms <= 0) continue;
    std::printf("  ledger -f journal %-30s %9.2f ms", report.c_str(), ms);
    if (targeted) std::printf("   (target: %.0fx, %.1f ms or less)", TARGET_RATIO, ms / TARGET_RATIO);
    std::printf("\n");
  }
}

}  // namespace

int main() {
  const bool with_ledger = ledger_installed();
  if (!with_ledger) std::printf("the ledger command is not installed: its balance report is not timed\n");
  for (const std::int64_t entries : {10000, 100000}) bench_company(entries, with_ledger);
  return 0;
}
