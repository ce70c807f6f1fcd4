// The per-account sums take shortcuts through runs of entry ids and through
// the whole books less what lies outside a period. Whatever order the entries
// were posted in, and with entries deleted, they must equal the plain join of
// every line with its entry.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "books/money.h"
#include "books/schema.h"
#include "statements/account_totals.h"

namespace quilby {
namespace {

constexpr int ENTRIES = 60;
const char* const CODES[] = {"1000", "1010", "2100", "4000", "4100", "6000", "6010"};
const char* const TAGS[] = {"", "Maple", "Oak"};

// Entry i is dated 2024-01-01 plus five days per step.
std::string date_of(int i) {
  const std::chrono::year_month_day day{std::chrono::sys_days{std::chrono::year{2024} / 1 / 1} +
                                        std::chrono::days{5 * i}};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()),
                static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
  return text;
}

struct Order {
  std::string what;
  std::vector<int> entries;  // in posting order
  bool delete_some = false;
};

std::vector<Order> posting_orders() {
  std::vector<int> in_order(ENTRIES);
  for (int i = 0; i < ENTRIES; ++i) in_order[i] = i;

  // Mostly in order: a late entry posted first, an early one posted last, and
  // one from the autumn posted among the spring's.
  std::vector<int> few_strays;
  few_strays.push_back(55);
  for (int i : in_order) {
    if (i == 15 || i == 50 || i == 55) continue;
    few_strays.push_back(i);
    if (i == 20) few_strays.push_back(50);
  }
  few_strays.push_back(15);

  std::vector<int> shuffled = in_order;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  return {{"in date order", in_order},
          {"a few out of order", few_strays},
          {"shuffled", shuffled},
          {"in date order, every seventh deleted", in_order, true}};
}

void post_entries(SQLite::Database& db, const Order& order) {
  SQLite::Statement entry(db, "INSERT INTO transactions (date, description, property_tag) VALUES (?, 'Entry', ?)");
  SQLite::Statement line(db,
                         "INSERT INTO transaction_lines (transaction_id, account_id, debit, credit) "
                         "VALUES (?, (SELECT id FROM accounts WHERE code = ?), ?, ?)");
  for (const int i : order.entries) {
    entry.reset();
    entry.bind(1, date_of(i));
    entry.bind(2, TAGS[i % 3]);
    entry.exec();
    const std::int64_t id = db.getLastInsertRowid();
    const Cents amount = 1001 * (i + 1);
    const auto add = [&](const char* code, Cents debit, Cents credit) {
      line.reset();
      line.bind(1, id);
      line.bind(2, code);
      line.bind(3, debit);
      line.bind(4, credit);
      line.exec();
    };
    add(CODES[i % 7], amount, 0);
    add(CODES[(i + 3) % 7], 0, amount - 7);
    add(CODES[(i + 5) % 7], 0, 7);
  }
  if (order.delete_some) db.exec("DELETE FROM transactions WHERE id % 7 = 0");
}

using Sums = std::map<std::string, Cents>;  // by account code, accounts with a net only

Sums computed(SQLite::Database& db, const EntryFilter& filter) {
  Sums sums;
  for (const AccountTotal& total : account_totals(db, filter)) {
    if (total.debits_less_credits != 0) sums[total.code] = total.debits_less_credits;
  }
  return sums;
}

Sums joined(SQLite::Database& db, const EntryFilter& filter) {
  SQLite::Statement query(db, R"sql(
    SELECT a.code, SUM(l.debit) - SUM(l.credit)
    FROM transaction_lines l JOIN transactions t ON t.id = l.transaction_id JOIN accounts a ON a.id = l.account_id
    WHERE t.date >= ?1 AND t.date <= ?2 AND (?3 = '' OR t.property_tag = ?3)
    GROUP BY a.code)sql");
  query.bind(1, filter.start);
  query.bind(2, filter.end);
  query.bind(3, filter.property);
  Sums sums;
  while (query.executeStep()) {
    if (query.getColumn(1).getInt64() != 0) sums[query.getColumn(0).getString()] = query.getColumn(1).getInt64();
  }
  return sums;
}

TEST(AccountTotals, EqualThePlainJoinWhateverOrderTheEntriesWerePostedIn) {
  const std::vector<EntryFilter> periods = {
      {"", "2099-12-31", ""},            // everything
      {"2024-03-01", "2024-05-31", ""},  // a spring, short of half the books
      {"2024-02-01", "2024-10-31", ""},  // most of the books
      {"", "2024-05-10", ""},            // a balance sheet early on
      {"", "2024-07-15", ""},            // and about half way
      {"2024-05-10", "2024-05-10", ""},  // a single entry's day
      {"2024-05-11", "2024-05-14", ""},  // days without entries
      {"2025-01-01", "2025-12-31", ""},  // after the last entry
      {"2024-01-01", "", ""},            // an empty end matches nothing
      {"2024-02-01", "2024-10-31", "Oak"},
  };
  for (const Order& order : posting_orders()) {
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    configure_connection(db);
    init_db(db);
    post_entries(db, order);
    for (const EntryFilter& period : periods) {
      EXPECT_EQ(computed(db, period), joined(db, period))
          << order.what << ", from '" << period.start << "' to '" << period.end << "', property '" << period.property
          << "'";
    }
  }
}

}  // namespace
}  // namespace quilby
