/*
 * Checks the transaction list: its filters, its page limit, the completion of batches, the running
 * balances, and the reading of the limit from a query value. The database tests post entries, list
 * them through a TransactionFilter and compare ids or the contents of a row. Newest first means by
 * date and, within a date, by the higher id. The limit is applied before batches are completed, so
 * a page can hold more entries than it asks for.
 */
#include <gtest/gtest.h>

#include "journal_fixture.h"
#include "ledger/list_limit.h"
#include "ledger/transaction_list.h"

namespace quilby {
namespace {

using testing_support::JournalTest;

class TransactionListTest : public JournalTest {
 protected:
  // Keeps the order of the list, so comparing the result checks the sorting as well as the
  // selection.
  std::vector<std::int64_t> ids(const TransactionFilter& filter) {
    std::vector<std::int64_t> result;
    for (const ListedTransaction& row : list_transactions(db, filter)) result.push_back(row.id);
    return result;
  }
};

std::string shown(const std::vector<std::int64_t>& ids) {
  std::string text;
  for (std::int64_t id : ids) text += std::to_string(id) + " ";
  return text;
}

TEST_F(TransactionListTest, FiltersAndOrdersNewestFirst) {
  const std::int64_t a = post("2024-01-10", checking, rent, 100, "Rent from Ann");
  const std::int64_t b = post("2024-01-10", utilities, checking, 50, "Power bill 100%");
  const std::int64_t c = post("2024-02-01", checking, rent, 70, "rent from BOB");
  db.exec("UPDATE transactions SET reference = 'CHK_9', property_tag = 'Maple' WHERE id = " + std::to_string(b));
  // Dated after all the others, this entry would head the unfiltered list if entries without lines
  // were not left out.
  db.exec("INSERT INTO transactions (date, description) VALUES ('2024-03-01', 'no lines')");

  struct Case {
    std::string what;
    TransactionFilter filter;
    std::vector<std::int64_t> expected;
  };
  // The end date is inclusive, as both entries of 2024-01-10 pass it. "chk%" finds nothing
  // although the reference CHK_9 exists; read as a wildcard, the percent sign would have matched
  // it.
  const std::vector<Case> cases = {
      {"everything with lines", {}, {c, b, a}},
      {"start", {.start = "2024-01-11"}, {c}},
      {"end", {.end = "2024-01-10"}, {b, a}},
      {"limit", {.limit = 2}, {c, b}},
      {"search ignores ASCII case", {.search = "RENT"}, {c, a}},
      {"search takes % literally", {.search = "100%"}, {b}},
      {"search in the reference, _ literally", {.search = "chk_"}, {b}},
      {"search with no match", {.search = "chk%"}, {}},
      {"property", {.property = "Maple"}, {b}},
      {"account", {.account_id = utilities}, {b}},
      {"filters combine", {.end = "2024-01-31", .account_id = rent}, {a}},
  };
  for (const Case& c : cases) EXPECT_EQ(ids(c.filter), c.expected) << c.what << ": got " << shown(ids(c.filter));
}

TEST_F(TransactionListTest, PageCompletesEveryBatchOnIt) {
  const std::int64_t lone = post("2024-01-01", checking, rent, 100, "lone");
  const std::int64_t b1 = post("2024-01-02", checking, rent, 100, "Acme — one", "batch");
  const std::int64_t other = post("2024-01-02", checking, utilities, 100, "between");
  const std::int64_t b2 = post("2024-01-03", checking, rent, 100, "Acme — two", "batch");
  const std::int64_t b3 = post("2024-01-03", utilities, checking, 100, "Acme — three", "batch");

  // The page of one holds b3, and the other two members of its batch are then added.
  EXPECT_EQ(ids({.limit = 1}), (std::vector<std::int64_t>{b3, b2, b1})) << "all three members, newest first";
  // The page takes b3, b2 and other, then b1 joins behind other, which has the same date but a
  // higher id. Having no batch does not group entries: lone stays out although other has none
  // either.
  EXPECT_EQ(ids({.limit = 3}), (std::vector<std::int64_t>{b3, b2, other, b1})) << "the member joins in date order";
  // b3 has no line on the rent account, so it is neither the first hit nor added when the batch is
  // completed.
  EXPECT_EQ(ids({.limit = 1, .account_id = rent}), (std::vector<std::int64_t>{b2, b1}))
      << "completion keeps the filter";
  EXPECT_EQ(ids({.end = "2024-01-01", .limit = 1}), (std::vector<std::int64_t>{lone}));
}

// The three entries move checking by +10000, -2500 and +500 cents. The last one splits its debit
// over two checking lines, to show that amounts are summed per entry and not taken from one line.
TEST_F(TransactionListTest, RowsCarryTotalsLinesAndRunningBalances) {
  const std::int64_t first = post("2024-01-01", checking, rent, 10000);
  post("2024-01-02", utilities, checking, 2500);
  Posting split{.date = "2024-01-03", .description = "split"};
  split.lines = {{.account_id = checking, .debit = 300, .memo = "a"},
                 {.account_id = checking, .debit = 200, .memo = "b", .cleared = true},
                 {.account_id = rent, .credit = 500}};
  const std::int64_t last = post_entry(db, split);

  // Only the newest entry is on the page; its balance still covers the history.
  const auto page = list_transactions(db, {.limit = 1, .account_id = checking});
  ASSERT_EQ(page.size(), 1u);
  const ListedTransaction& row = page[0];
  EXPECT_EQ(row.id, last);
  // The total is one side of the entry, 300 + 200 in debits, not the sum of both sides.
  EXPECT_EQ(row.total_amount, 500);
  // Asserted first because the optional is dereferenced below.
  ASSERT_TRUE(row.running);
  EXPECT_EQ(row.running->delta, 500);
  EXPECT_EQ(row.running->balance, 10000 - 2500 + 500);
  ASSERT_EQ(row.lines.size(), 3u);
  EXPECT_EQ(row.lines[1].memo, "b");
  EXPECT_TRUE(row.lines[1].cleared);
  EXPECT_EQ(row.lines[1].account_code, "1000");
  EXPECT_EQ(row.lines[1].account_name, "Checking Account");
  EXPECT_EQ(row.lines[1].account_type, "asset");
  EXPECT_TRUE(row.lines[1].account_is_bank);
  EXPECT_FALSE(row.lines[2].account_is_bank);
  // Lines come back in the order in which they were posted.
  EXPECT_LT(row.lines[0].id, row.lines[1].id);

  const auto income = list_transactions(db, {.account_id = rent});
  ASSERT_EQ(income.size(), 2u);
  EXPECT_EQ(income[1].id, first);
  EXPECT_EQ(income[1].running->delta, 10000) << "credit-normal accounts grow with credits";
  // The history of rent is 10000 + 500. The utilities entry does not touch that account, so it is
  // neither listed nor counted.
  EXPECT_EQ(income[0].running->balance, 10500);
  EXPECT_FALSE(list_transactions(db, {})[0].running) << "no account, no balances";
}

// Text that is not a whole number, and zero, fall back to 200; other values are clamped to 1
// through 1000, so "-3" becomes 1. The twenty-digit value does not fit in 64 bits, yet it ends at
// the maximum and not at the default.
TEST(ListLimit, ReadsTheQueryValue) {
  const std::vector<std::pair<std::optional<std::string>, int>> cases = {
      {std::nullopt, 200}, {"", 200},       {"abc", 200}, {"0", 200},    {"2.5", 200}, {"1", 1},
      {" 7 ", 7},          {"-3", 1},       {"1000", 1000}, {"5000", 1000}, {"99999999999999999999", 1000},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(list_limit(text), expected) << text.value_or("(absent)");
}

}  // namespace
}  // namespace quilby
