// Times the chart with every account's balance, and one page of running
// balances, on a company of 100,000 entries (most of them on one bank account).
// Prints figures; asserts nothing.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "books/schema.h"
#include "ledger/accounts.h"
#include "ledger/running_balance.h"

namespace {

constexpr int ENTRIES = 100000;
// Odd, so the median is the middle run: the eighth of fifteen.
constexpr int RUNS = 15;

// Looks up the row id behind a chart code. The code must exist, as getColumn throws when the query
// found no row.
std::int64_t id_of(SQLite::Database& db, const char* code) {
  SQLite::Statement query(db, "SELECT id FROM accounts WHERE code = ?");
  query.bind(1, code);
  query.executeStep();
  return query.getColumn(0).getInt64();
}

// Four entries in five touch the bank (one in eight of those a payment by check);
// the rest move money between other accounts.
void fill(SQLite::Database& db) {
  const std::int64_t bank = id_of(db, "1000");
  const std::vector<std::int64_t> others = {id_of(db, "4000"), id_of(db, "6000"), id_of(db, "6010"),
                                            id_of(db, "2100"), id_of(db, "6150"), id_of(db, "1100")};
  // A fixed seed, so that repeated runs time the same books.
  std::mt19937 random(42);
  // Holds all the inserts in one commit. If one of them throws, the destructor rolls the rest
  // back.
  SQLite::Transaction transaction(db);
  SQLite::Statement entry(db, "INSERT INTO transactions (date, description, reference) VALUES (?, 'entry', ?)");
  SQLite::Statement line(db,
                         "INSERT INTO transaction_lines (transaction_id, account_id, debit, credit) VALUES (?, ?, ?, ?)");
  for (int i = 0; i < ENTRIES; ++i) {
    // Ten characters and the closing zero. Years stay within 2015 to 2025 and days stop at 28, so
    // the text always fits and is a real date in any month.
    char date[11];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2015 + static_cast<int>(random() % 11),
                  1 + static_cast<int>(random() % 12), 1 + static_cast<int>(random() % 28));
    entry.bind(1, date);
    entry.bind(2, std::to_string(i));
    entry.exec();
    // A statement that has run must be reset before it can be bound and run again.
    entry.reset();
    // Read before the lines are inserted, because each of those inserts changes the last row id.
    const std::int64_t id = db.getLastInsertRowid();
    const std::int64_t amount = 100 + static_cast<std::int64_t>(random() % 100000);
    // Remainders 0 to 3 debit the bank, which makes 80,000 of the 100,000 entries. Remainder 4
    // takes another account here, and the credit side below never draws the bank.
    std::int64_t debit_account = i % 5 == 4 ? others[random() % others.size()] : bank;
    std::int64_t credit_account = others[random() % others.size()];
    // A number ending in 3 has remainder 3 by five, so the debit side is the bank and the swap
    // turns it into a credit. That is 10,000 of the bank's 80,000 entries.
    if (i % 10 == 3) std::swap(debit_account, credit_account);  // a payment by check
    // Both lines carry the same amount, one as debit and one as credit, so the entry balances.
    for (auto [account, debit, credit] : {std::tuple{debit_account, amount, std::int64_t{0}},
                                          std::tuple{credit_account, std::int64_t{0}, amount}}) {
      line.bind(1, id);
      line.bind(2, account);
      line.bind(3, debit);
      line.bind(4, credit);
      line.exec();
      line.reset();
    }
  }
  transaction.commit();
}

// Sorts the timings once and reads minimum, median and maximum from the sorted list. The row count
// is the last run's.
void report(const char* what, const std::function<std::size_t()>& run) {
  std::vector<double> ms;
  std::size_t rows = 0;
  for (int i = 0; i < RUNS; ++i) {
    const auto start = std::chrono::steady_clock::now();
    rows = run();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%-48s median %8.2f ms   min %8.2f ms   max %8.2f ms   (%zu rows)\n", what, ms[ms.size() / 2], ms.front(),
              ms.back(), rows);
}

}  // namespace

int main() {
  SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  quilby::configure_connection(db);
  quilby::init_db(db);
  const auto start = std::chrono::steady_clock::now();
  fill(db);
  std::printf("filled %d entries in %.0f ms\n", ENTRIES,
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());

  const std::int64_t bank = id_of(db, "1000");
  report("chart with every account's balance", [&] {
    const auto balances = quilby::account_balances(db);
    // Adds both sizes so that both results are used; the rows printed are therefore accounts and
    // balances together.
    return quilby::list_accounts(db).size() + balances.size();
  });
  // The pages a list shows: the bank's newest entries, and a page from its first year.
  const auto page_of = [&](const char* order) {
    // The IN test lists an entry once even if several of its lines are on the bank. The sort order
    // is joined into the text because SQL cannot take it as a bound value.
    SQLite::Statement query(db, std::string("SELECT t.id FROM transactions t WHERE t.id IN "
                                            "(SELECT transaction_id FROM transaction_lines WHERE account_id = ?) "
                                            "ORDER BY ") + order + " LIMIT 200");
    query.bind(1, bank);
    std::vector<std::int64_t> page;
    while (query.executeStep()) page.push_back(query.getColumn(0).getInt64());
    return page;
  };
  // Many entries share a date, so the id settles their order and the page is the same each time.
  // Both pages are picked before the timing starts.
  const std::vector<std::int64_t> newest = page_of("t.date DESC, t.id DESC");
  const std::vector<std::int64_t> oldest = page_of("t.date, t.id");
  report("running balances, a page of the 200 newest", [&] {
    return quilby::account_running_balances(db, bank, newest).size();
  });
  report("running balances, a page of the 200 oldest", [&] {
    return quilby::account_running_balances(db, bank, oldest).size();
  });
  report("running balances, the bank's whole history", [&] { return quilby::account_running_balances(db, bank).size(); });
  report("check info of the bank", [&] {
    // What appears as rows for this case is the size of next_check, not a number of entries.
    return quilby::account_check_info(db, bank).next_check.size();
  });
  return 0;
}
