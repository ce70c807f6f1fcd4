// The statements read running totals per account and month that triggers keep
// beside the lines. On books posted out of date order, then edited, deleted
// and moved between months, every figure read through the totals must equal
// the same figure summed from the lines themselves.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "base/refusal.h"
#include "books/money.h"
#include "books/schema.h"
#include "ledger/month_totals.h"
#include "ledger/running_balance.h"
#include "shell/json_parts.h"
#include "statements/account_detail.h"
#include "statements/account_detail_page.h"
#include "statements/account_totals.h"

namespace quilby {
namespace {

// The tests use positions in this list, and pick(8) and the loop over the accounts rely on its
// length, so a change here has to be carried over to them.
const char* const CODES[] = {"1000", "1010", "2100", "3000", "4000", "4100", "6000", "6010"};

std::string day_text(int year, int month, int day) {
  // Three ints take at most 11 characters each, which with two dashes and the closing null makes
  // 36, so no value is cut short.
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

// Gives each test books that generate() has already filled and changed. The tests then reach the
// same figure by two ways, from the lines with plain SQL and through the functions that use the
// running totals, and expect no difference.
class RunningTotals : public ::testing::Test {
 protected:
  RunningTotals() : db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE) {
    configure_connection(db);
    // The schema has to be there before generate() runs, because its triggers do the counting
    // while lines are posted and changed.
    init_db(db);
    generate();
  }

  std::string random_date() {
    // Days run from 1 to 28, and about one in eight is moved on by 3, whatever the month, so
    // 2023-02-31 can occur. Dates are compared as text, which still places such a day at the end
    // of its month. The compiler may choose the order of the picks within this call, so another
    // compiler can produce other books from the same seed.
    return day_text(2023 + pick(3), 1 + pick(12), 1 + pick(28) + (pick(4) == 0 ? 3 * (pick(2)) : 0));
  }
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
  std::int64_t account(int i) {
    return db.execAndGet(std::string("SELECT id FROM accounts WHERE code = '") + CODES[i] + "'").getInt64();
  }

  // Entries in random date order, then every kind of change the books see.
  void generate() {
    SQLite::Statement entry(db, "INSERT INTO transactions (date, description) VALUES (?, 'Entry')");
    SQLite::Statement line(db,
                           "INSERT INTO transaction_lines (transaction_id, account_id, debit, credit) "
                           "VALUES (?, ?, ?, ?)");
    for (int i = 0; i < 400; ++i) {
      // A statement that has run must be reset before new values can be bound to it.
      entry.reset();
      entry.bind(1, random_date());
      entry.exec();
      const std::int64_t id = db.getLastInsertRowid();
      const Cents amount = 1 + pick(500000);
      const int lines = 2 + pick(3);
      Cents left = amount;
      for (int k = 0; k < lines; ++k) {
        line.reset();
        line.bind(1, id);
        // Accounts are drawn independently, so an entry can have several lines on one account.
        // Balances per entry then have to add those lines together.
        line.bind(2, account(pick(8)));
        const Cents part = k == lines - 1 ? left : left / 2;
        left -= part;
        line.bind(3, k == 0 ? amount : 0);
        line.bind(4, k == 0 ? 0 : part);
        line.exec();
      }
    }
    // The ids drawn are 1 to 400 and can repeat. A change aimed at an entry that is already
    // deleted matches no row and does nothing.
    for (int i = 0; i < 60; ++i) {
      const std::int64_t id = 1 + pick(400);
      switch (pick(5)) {
        case 0:
          db.exec("DELETE FROM transactions WHERE id = " + std::to_string(id));
          break;
        case 1:
          // The new date may lie in another month, and the entry's amounts then have to leave one
          // month's total and enter another's.
          db.exec("UPDATE transactions SET date = '" + random_date() + "' WHERE id = " + std::to_string(id));
          break;
        case 2:  // an edit that rewrites an entry's lines
          db.exec("UPDATE transaction_lines SET debit = debit * 3, credit = credit * 3 WHERE transaction_id = " +
                  std::to_string(id));
          break;
        case 3:
          // Moves the entry's first line, the one with the debit, to a drawn account, which may be
          // the one it already has.
          db.exec("UPDATE transaction_lines SET account_id = " + std::to_string(account(pick(8))) +
                  " WHERE id = (SELECT MIN(id) FROM transaction_lines WHERE transaction_id = " +
                  std::to_string(id) + ")");
          break;
        default:
          // Takes away the entry's last line; drawn again for the same id, it takes the next one.
          db.exec("DELETE FROM transaction_lines WHERE id = (SELECT MAX(id) FROM transaction_lines "
                  "WHERE transaction_id = " + std::to_string(id) + ")");
      }
    }
  }

  // The yardstick: net sums straight from the lines, with both ends of the period included. An
  // account whose net is zero is left out here and in through_totals(), so that a zero on one side
  // and a missing account on the other do not count as a difference.
  std::map<std::int64_t, Cents> joined(const std::string& start, const std::string& end) {
    SQLite::Statement query(db,
                            "SELECT l.account_id, SUM(l.debit) - SUM(l.credit) FROM transaction_lines l "
                            "JOIN transactions t ON t.id = l.transaction_id WHERE t.date >= ? AND t.date <= ? "
                            "GROUP BY l.account_id");
    query.bind(1, start);
    query.bind(2, end);
    std::map<std::int64_t, Cents> sums;
    while (query.executeStep()) {
      if (query.getColumn(1).getInt64() != 0) sums[query.getColumn(0).getInt64()] = query.getColumn(1).getInt64();
    }
    return sums;
  }

  std::map<std::int64_t, Cents> through_totals(const std::string& start, const std::string& end) {
    std::map<std::int64_t, Cents> sums;
    for (const AccountTotal& total : account_totals(db, {start, end, ""})) {
      if (total.debits_less_credits != 0) sums[total.id] = total.debits_less_credits;
    }
    return sums;
  }

  // The seed is fixed, so a failure shows up again on the next run of the same build.
  std::mt19937 random{20240917};
  SQLite::Database db;
};

TEST_F(RunningTotals, StayInStepWithTheLinesThroughEveryChange) {
  EXPECT_TRUE(account_month_totals_in_step(db));
  const std::string first_row =
      " WHERE (account_id, month) = (SELECT account_id, month FROM account_month_totals LIMIT 1)";
  // The row keeps its debits and credits and only changes its month, so the account's overall sum
  // stays right while its months are wrong.
  db.exec("UPDATE account_month_totals SET month = '1999-01'" + first_row);
  EXPECT_FALSE(account_month_totals_in_step(db));
  init_db(db);  // each account's sum is still right: only books not checked before compare the months
  EXPECT_FALSE(account_month_totals_in_step(db));
  SchemaSetup unchecked;
  unchecked.compare_totals_by_month = true;
  // With the comparison by month switched on, the misplaced row is found and the totals are
  // rebuilt.
  init_db(db, unchecked);
  EXPECT_TRUE(account_month_totals_in_step(db));
  db.exec("UPDATE account_month_totals SET month = '1999-01'" + first_row);
  rebuild_account_month_totals(db);
  EXPECT_TRUE(account_month_totals_in_step(db));
  // Here the account's own sum is off by one cent, which init_db notices without the comparison by
  // month.
  db.exec("UPDATE account_month_totals SET debits = debits + 1" + first_row);
  EXPECT_FALSE(account_month_totals_in_step(db));
  init_db(db);  // the next unlock finds them out of step and rebuilds them
  EXPECT_TRUE(account_month_totals_in_step(db));
  // No figure is wrong yet, but without this trigger the next change of date would go uncounted.
  // The check must therefore look at the triggers as well as the sums, and init_db must put the
  // missing one back.
  db.exec("DROP TRIGGER trg_amt_txn_date");
  EXPECT_FALSE(account_month_totals_in_step(db));
  init_db(db);
  EXPECT_TRUE(account_month_totals_in_step(db));
}

TEST_F(RunningTotals, StatementSumsEqualTheLinesOverAnyPeriod) {
  // Some periods are made of whole months and others cut into one at either end. The incomplete
  // dates work because the comparison is by text: "2024-05" to "2024-07" takes in May and June,
  // since a July day sorts after "2024-07", and "2024-05-1" to "2024-07-2" runs from May 10 to
  // July 19. An empty end matches nothing.
  const std::vector<std::pair<std::string, std::string>> periods = {
      {"", "2099-12-31"},           {"", "2024-06-30"},           {"", "2024-06-15"},
      {"2024-01-01", "2024-12-31"}, {"2024-03-17", "2024-03-17"}, {"2024-03-17", "2024-09-02"},
      {"2023-02-01", "2023-02-28"}, {"2023-02-10", "2023-03-31"}, {"2024-05-31", "2024-06-01"},
      {"2024-01-01", ""},           {"2026-01-01", "2026-12-31"}, {"2024-02-30", "2024-02-31"},
      {"2024-05", "2024-07"},       {"2024-05-1", "2024-07-2"},   {"", ""},
  };
  for (const auto& [start, end] : periods) {
    EXPECT_EQ(through_totals(start, end), joined(start, end)) << "from '" << start << "' to '" << end << "'";
  }
}

TEST_F(RunningTotals, AccountFiguresEqualTheLines) {
  for (int i = 0; i < 8; ++i) {
    const std::int64_t id = account(i);
    const std::string where = " FROM transaction_lines WHERE account_id = " + std::to_string(id);
    EXPECT_EQ(account_lines(db, id), db.execAndGet("SELECT COUNT(*)" + where).getInt64()) << CODES[i];
    EXPECT_EQ(account_debits_less_credits(db, id),
              db.execAndGet("SELECT COALESCE(SUM(debit - credit), 0)" + where).getInt64())
        << CODES[i];
    // The first date has no entry before it and the last lies after them all, so the expected
    // figure goes from zero to the account's whole net.
    for (const std::string date : {"2023-01-01", "2024-03-01", "2024-03-17", "2025-12-31", "2030-01-01"}) {
      const auto sums = joined("", date);
      SQLite::Statement on_day(db, "SELECT COALESCE(SUM(l.debit - l.credit), 0) FROM transaction_lines l "
                                   "JOIN transactions t ON t.id = l.transaction_id WHERE t.date = ? AND l.account_id = ?");
      on_day.bind(1, date);
      on_day.bind(2, id);
      on_day.executeStep();
      // joined() includes the day itself, while the function under test stops short of it, so that
      // day's own sum is taken off again below. An account missing from the map has a net of zero.
      const Cents through = sums.count(id) ? sums.at(id) : 0;
      EXPECT_EQ(account_debits_less_credits_before(db, id, date), through - on_day.getColumn(0).getInt64())
          << CODES[i] << " before " << date;
    }
  }
}

TEST_F(RunningTotals, RegisterWindowsShowTheBalancesOfTheWholeHistory) {
  const std::int64_t bank = account(0);
  const RunningBalances all = account_running_balances(db, bank);
  // DISTINCT, because an entry with two lines on the account would otherwise be listed twice. The
  // id settles the order of entries on the same day.
  SQLite::Statement newest(db, "SELECT DISTINCT t.id FROM transactions t JOIN transaction_lines l "
                               "ON l.transaction_id = t.id WHERE l.account_id = ? ORDER BY t.date DESC, t.id DESC");
  newest.bind(1, bank);
  std::vector<std::int64_t> ids;
  while (newest.executeStep()) ids.push_back(newest.getColumn(0).getInt64());
  // More than 60 entries make at least three windows of 25, so some begin deep in the history.
  ASSERT_GT(ids.size(), 60u);
  for (std::size_t first = 0; first < ids.size(); first += 25) {
    const std::vector<std::int64_t> window(ids.begin() + first, ids.begin() + std::min(ids.size(), first + 25));
    // Given a list of ids, the function returns just those entries, yet their balances must still
    // include everything older than the window.
    const RunningBalances page = account_running_balances(db, bank, window);
    ASSERT_EQ(page.size(), window.size());
    for (std::int64_t id : window) {
      EXPECT_EQ(page.at(id).balance, all.at(id).balance) << "entry " << id << " in the window from " << first;
      EXPECT_EQ(page.at(id).delta, all.at(id).delta) << "entry " << id;
    }
  }
}

TEST_F(RunningTotals, DetailWindowsAreSlicesOfTheWholePeriod) {
  const std::int64_t bank = account(0);
  for (const EntryFilter& period : {EntryFilter{"", "2099-12-31", ""}, EntryFilter{"2024-02-10", "2025-07-20", ""}}) {
    // The largest window serves as the reference, and the check of its size against line_count
    // makes sure that it holds the whole period.
    const Json whole = account_detail_page_json(db, bank, period, DetailWindow{DETAIL_PAGE_MAX, 0});
    const Json& all = whole["lines"];
    const std::int64_t count = whole["line_count"].get<std::int64_t>();
    ASSERT_EQ(static_cast<std::int64_t>(all.size()), count);
    ASSERT_GT(count, 50);
    // Steps of 7 with windows of 15 make neighbours overlap and start at varied places. The offset
    // may pass the last line, where the page must be empty but still report the full count and
    // total.
    for (std::int64_t offset = 0; offset <= count + 5; offset += 7) {
      const Json page = account_detail_page_json(db, bank, period, DetailWindow{15, offset});
      const std::string where = "window at " + std::to_string(offset) + " from '" + period.start + "'";
      EXPECT_EQ(page["line_count"], count) << where;
      EXPECT_EQ(page["total"], whole["total"]) << where;
      Json expected = Json::array();
      for (std::int64_t i = offset; i < std::min(count, offset + 15); ++i) expected.push_back(all[i]);
      EXPECT_EQ(page["lines"], expected) << where;
      // The opening is the balance just before the window: zero at the start, otherwise that of
      // the preceding line, so offset 14 takes all[13]. Beyond the last line it is the total, and
      // testing offset against count first keeps the index within the list.
      const Json opening = offset == 0 ? Json(0) : offset <= count ? all[offset - 1]["balance"] : whole["total"];
      EXPECT_EQ(page["opening"], opening) << where;
    }
  }
}

TEST_F(RunningTotals, StreamedDetailIsTheWholeAnswerByteForByte) {
  // Tagging a third of the entries gives the "Oak" period something to find and something to leave
  // out; "Nowhere" matches nothing.
  db.exec("UPDATE transactions SET property_tag = 'Oak' WHERE id % 3 = 0");
  const std::vector<EntryFilter> periods = {{"", "2099-12-31", ""},          {"2024-02-10", "2025-07-20", ""},
                                            {"2023-05-01", "2024-01-01", "Oak"}, {"2024-03-17", "2024-03-17", ""},
                                            {"", "", ""},                    {"2024-01-01", "2024-12-31", "Nowhere"}};
  // Whole, then a run of one entry, of a few and of more than there are.
  const std::vector<PartSizes> cuts = {{}, {0, 1}, {0, 37}, {0, 100000}};
  for (const int i : {0, 2, 6}) {
    for (const EntryFilter& period : periods) {
      const std::string expected = json_text(account_detail_json(account_detail(db, account(i), period)));
      for (const PartSizes& cut : cuts) {
        AccountDetailParts parts(account(i), period, cut);
        std::string text;
        // Counts the calls of next(), including the last one, which returns false. The text is
        // never cleared between calls, so next() has to append to it.
        int count = 1;
        while (parts.next(db, text)) ++count;
        EXPECT_EQ(text, expected) << CODES[i] << " from '" << period.start << "' to '" << period.end << "' "
                                  << period.property << " in runs of " << cut.entries_per_part;
        // One entry per run over the whole time must take several calls; if it came in one, the
        // comparison above would never have crossed a seam between parts.
        if (cut.entries_per_part == 1 && period.end == "2099-12-31") {
          EXPECT_GT(count, 1) << "sent in parts";
        }
      }
    }
  }
  // Building the parts for an unknown account must not throw; the refusal comes with the first
  // call of next().
  AccountDetailParts unknown(999999, {"", "2099-12-31", ""});
  std::string text;
  EXPECT_THROW(unknown.next(db, text), Refusal);
}

}  // namespace
}  // namespace quilby
