// Times preparing and finishing a statement, as their routes run them, on the
// busiest bank account of a generated company with some 50,000 lines on it,
// beside ledger-cli's register of that account over the same books written
// as a journal. Prints figures; exits non-zero when a step fails.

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
#include "reconcile/reconcile_views.h"
#include "reconcile/reconciliations.h"
#include "shell/http.h"
#include "vault/working_db.h"

namespace {

using quilby::bench::elapsed_ms;
using quilby::bench::median_ms;

constexpr int RUNS = 7;
// Fewer runs, because each one starts the external program and reads the whole journal again.
constexpr int LEDGER_RUNS = 3;
// The generator puts some 84 of every 100 entries on checking: just over 50,000 lines.
constexpr std::int64_t ENTRIES = 59400;

// Counts the lines on one account, to show how large the timed statement really is.
std::int64_t line_count(SQLite::Database& db, std::int64_t account) {
  SQLite::Statement query(db, "SELECT COUNT(*) FROM transaction_lines WHERE account_id = ?");
  query.bind(1, account);
  query.executeStep();
  return query.getColumn(0).getInt64();
}

// Every offered line ticked, at the balance that ticking them reaches.
quilby::FinishInput tick_everything(const quilby::Json& prepared, std::int64_t account) {
  quilby::FinishInput input;
  input.account_id = account;
  input.statement_date = prepared["statement_date"].get<std::string>();
  // Starts from the beginning balance and adds debits less credits, as the account is a bank
  // account. From 100.00, a line of 50.00 debit and one of 30.00 credit lead to 120.00.
  quilby::Cents cleared = quilby::to_cents(prepared["beginning_balance"]);
  for (const quilby::Json& row : prepared["lines"]) {
    cleared += quilby::to_cents(row["debit"]) - quilby::to_cents(row["credit"]);
    // One offered row can stand for several ledger lines, and each of their ids must be ticked for
    // the balance to hold.
    for (const quilby::Json& id : row["line_ids"]) input.cleared_line_ids.push_back(id.get<std::int64_t>());
  }
  input.statement_balance = cleared;
  // The lines sent and the lines cleared are the same list, because no offered line is left
  // unticked.
  input.sent_line_ids = input.cleared_line_ids;
  return input;
}

}  // namespace

int main() {
  const std::unique_ptr<SQLite::Database> connection = quilby::new_mem_conn(std::nullopt);
  SQLite::Database& db = *connection;
  quilby::init_db(db);
  // Read once, so that the books end and the statement is dated on the same day even if midnight
  // passes during the run.
  const std::string today = quilby::today_iso();
  const quilby::GeneratedCompany company = quilby::generate_company(db, ENTRIES, today);
  const std::int64_t account = company.checking_id;
  std::printf("%lld entries; the checking account has %lld lines\n", static_cast<long long>(company.entries),
              static_cast<long long>(line_count(db, account)));

  std::size_t bytes = 0;
  std::size_t rows = 0;
  quilby::Json prepared;
  const double prepare_ms = median_ms(RUNS, [&] {
    SQLite::Transaction read(db);
    // The last run's answer is kept and becomes the input of the finish step, so preparing has to
    // come first.
    prepared = quilby::prepare_statement(db, account, today);
    rows = prepared["lines"].size();
    bytes = quilby::Answer::json(prepared).body.size();
  });

  const quilby::FinishInput input = tick_everything(prepared, account);
  bool finished = true;
  // The transaction is destroyed as the step returns, so the timing includes a rollback and no
  // commit.
  const double finish_ms = median_ms(RUNS, [&] {
    SQLite::Transaction write(db);  // rolled back, so every run finishes the same statement
    // Caught within the run, so a failure is reported and remembered but the remaining figures are
    // still printed; the exit status tells of it at the end.
    try {
      quilby::finish_reconciliation(db, input);
    } catch (const std::exception& error) {
      std::printf("finish failed: %s\n", error.what());
      finished = false;
    }
  });

  double ledger_ms = 0;
  // The shell's lookup returns 0 only when the command exists. Without it the comparison is left
  // out and the benchmark can still succeed.
  if (std::system("command -v ledger > /dev/null 2>&1") == 0) {
    const std::filesystem::path journal = std::filesystem::temp_directory_path() / "quilby-bench-reconcile.ledger";
    // Written from the same database, whose finished statements were all rolled back, so both
    // programs work on the same entries.
    quilby::write_ledger_journal(db, journal);
    // The quotes keep the shell from reading the path and the pattern, and ^ and $ limit the
    // register to this one account. The listing is thrown away, but the program still has to
    // produce it.
    const std::string command = "ledger -f '" + journal.string() + "' register '^Assets:Checking Account$' > /dev/null";
    int status = 0;
    ledger_ms = median_ms(LEDGER_RUNS, [&] { status = std::system(command.c_str()); });
    // Removed before the status is looked at, so that a failed run leaves no journal behind.
    std::filesystem::remove(journal);
    if (status != 0) {
      std::printf("ledger register failed (status %d)\n", status);
      return 1;
    }
  } else {
    std::printf("the ledger command is not installed: its register is not timed\n");
  }

  const auto line = [&](const char* what, double ms, const std::string& extra) {
    std::printf("  %-40s %9.2f ms", what, ms);
    // The ledger's time divided by this step's: 600 ms against 30 ms prints 20.0x, and a figure
    // above 1 means this step was the faster one.
    if (ledger_ms > 0) std::printf("   %6.1fx ledger's register", ledger_ms / ms);
    std::printf("%s\n", extra.c_str());
  };
  line("prepare (every open line, as JSON)", prepare_ms,
       "   (" + std::to_string(rows) + " rows, " + std::to_string(bytes) + " bytes)");
  line("finish (every offered line ticked)", finish_ms, "   (" + std::to_string(input.cleared_line_ids.size()) + " lines)");
  if (ledger_ms > 0) std::printf("  %-40s %9.2f ms\n", "ledger -f journal register <checking>", ledger_ms);
  return finished ? 0 : 1;
}
