// Times the journal list on a company of 100,000 entries built through the
// posting function: the default page, a search, and one account's page with
// running balances. Prints figures; asserts nothing.

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "books/schema.h"
#include "ledger/posting.h"
#include "ledger/transaction_list.h"

namespace {

using quilby::Cents;
using quilby::Posting;

// Turns an account code into the row id that postings and filters carry. The code must be in the
// accounts table: without a row, getColumn throws.
std::int64_t account(SQLite::Database& db, const char* code) {
  SQLite::Statement query(db, "SELECT id FROM accounts WHERE code = ?");
  query.bind(1, code);
  query.executeStep();
  return query.getColumn(0).getInt64();
}

// Works on a calendar of twelve 28-day months, 336 days a year, so each result is a real date and
// later days give later dates. Day 400 is year 2015 + 1, month 1 + 64 / 28 = 3, day 1 + 8:
// 2016-03-09. The last day used, 3999, falls on 2026-11-24.
std::string date_of(int day) {
  // 100,000 entries over about eleven years, several a day.
  const int year = 2015 + day / 336;
  const int month = 1 + (day % 336) / 28;
  const int dom = 1 + day % 28;
  char text[32];  // room for any int the format can print
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, dom);
  return text;
}

// Keeps the fastest of five runs, the one least disturbed by other work on the machine. `rows` is
// set by each run and holds the last run's count on return.
double milliseconds(const std::function<std::size_t()>& run, std::size_t& rows) {
  constexpr int repeats = 5;
  // Larger than any real timing, so the first run replaces it.
  double best = 1e300;
  for (int i = 0; i < repeats; ++i) {
    const auto start = std::chrono::steady_clock::now();
    rows = run();
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main() {
  constexpr int entries = 100000;
  SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  quilby::configure_connection(db);
  quilby::init_db(db);
  const std::int64_t checking = account(db, "1000");
  const std::int64_t savings = account(db, "1010");
  const std::int64_t income = account(db, "4000");
  const std::vector<std::int64_t> expenses = {account(db, "6000"), account(db, "6010"), account(db, "6020"),
                                              account(db, "6300")};
  const char* payees[] = {"Acme Property", "Beta Utilities", "Cedar Insurance", "Delta Bank", "Evergreen Tenant"};

  const auto build_start = std::chrono::steady_clock::now();
  // One transaction spans the whole build, so the time per entry holds no commit of its own.
  db.exec("BEGIN");
  for (int i = 0; i < entries; ++i) {
    // Amounts run from 1000 to 250999 cents. Since 7919 shares no factor with 250000, no two of
    // these entries get the same amount; entry 100 gets 1000 + 791900 % 250000 = 42900.
    const Cents amount = 1000 + (i * 7919) % 250000;
    Posting posting{.date = date_of(i / 25), .description = std::string(payees[i % 5]) + " — item " + std::to_string(i)};
    posting.reference = std::to_string(1000 + i);
    // Goes by position alone: entries 50, 51 and 52 become "batch-1", whichever branch below posts
    // them.
    if (i % 50 < 3) posting.batch_id = "batch-" + std::to_string(i / 50);  // batches of three deposits
    if (i % 3 == 0) {
      posting.lines = {{.account_id = checking, .debit = amount}, {.account_id = income, .credit = amount}};
    } else if (i % 1000 == 1) {
      // The test for multiples of 3 comes first and takes some of these: 1 and 1001 arrive here,
      // 2001 does not. Of 100 candidates 67 remain, the count in the savings case's label.
      posting.lines = {{.account_id = savings, .debit = amount}, {.account_id = checking, .credit = amount}};
    } else {
      posting.lines = {{.account_id = expenses[i % 4], .debit = amount}, {.account_id = checking, .credit = amount}};
    }
    quilby::post_entry(db, posting);
  }
  db.exec("COMMIT");
  const double build_s =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - build_start).count();
  std::printf("built %d entries through post_entry in %.1f s (%.1f us each)\n", entries, build_s,
              build_s * 1e6 / entries);

  struct Case {
    const char* what;
    quilby::TransactionFilter filter;
  };
  // Fields a case does not name keep the filter's defaults.
  const std::vector<Case> cases = {
      {"default page (200)", {}},
      {"search 'cedar' (200)", {.search = "cedar"}},
      {"search with no match", {.search = "no such text"}},
      {"checking with balances (200)", {.account_id = checking}},
      {"checking, 2018 only, with balances", {.start = "2018-01-01", .end = "2018-12-31", .account_id = checking}},
      {"savings (67 entries) with balances", {.account_id = savings}},
      {"limit 1000", {.limit = 1000}},
  };
  for (const Case& c : cases) {
    std::size_t rows = 0;
    // The call stands in its own statement so that `rows` is filled before it is printed.
    const double ms = milliseconds([&] { return quilby::list_transactions(db, c.filter).size(); }, rows);
    std::printf("%-40s %8.2f ms  %5zu rows\n", c.what, ms, rows);
  }
  return 0;
}
