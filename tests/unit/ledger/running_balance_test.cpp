/*
 * Checks the balance of an account after each of its entries, for the full history and for a page
 * of chosen entries, and then the closing balances. Entries count in order of date and then id,
 * and several lines on the account within one entry give one net change. The sign follows the
 * account's normal side, so income, card and loan balances grow with credits. A page must show the
 * same figures as the full history, so the tests compute the full result first and take the page's
 * expected values from it.
 */
#include "ledger/running_balance.h"

#include <map>
#include <sstream>

#include "ledger_fixture.h"

namespace quilby {
namespace {

using testing_support::LedgerTest;

// Ordered by id so a failure prints a readable table.
std::string describe(const RunningBalances& balances) {
  // Copies into an ordered map because the order of the incoming container should not affect the
  // text being compared.
  std::map<std::int64_t, RunningBalance> sorted(balances.begin(), balances.end());
  std::ostringstream out;
  for (const auto& [id, b] : sorted) out << "entry " << id << ": delta " << b.delta << " balance " << b.balance << "\n";
  return out.str();
}

using Expected = std::map<std::int64_t, RunningBalance>;

// Goes through the same printing as the actual result, so equal contents give equal text.
std::string describe(const Expected& expected) { return describe(RunningBalances(expected.begin(), expected.end())); }

class RunningBalanceTest : public LedgerTest {};

TEST_F(RunningBalanceTest, OrderedByDateThenIdWithOneDeltaPerEntry) {
  const std::int64_t bank = account_id("1000");
  const std::int64_t sales = account_id("4000");
  const std::int64_t rent = account_id("6000");
  // Each line is account, debit, credit in cents. This entry has the lowest id but not the
  // earliest date, so ordering by id alone would give wrong balances.
  const std::int64_t a = post("2026-03-02", {{bank, 10000, 0}, {sales, 0, 10000}});
  const std::int64_t b = post("2026-03-01", {{bank, 5000, 0}, {sales, 0, 5000}});
  const std::int64_t c = post("2026-03-02", {{rent, 2500, 0}, {bank, 0, 2500}});
  // Two lines on the bank in one entry: one delta of their net.
  const std::int64_t d = post("2026-03-02", {{bank, 700, 0}, {bank, 0, 200}, {sales, 0, 500}});
  const std::int64_t e = post("2026-02-28", {{rent, 100, 0}, {bank, 0, 100}});
  post("2026-03-03", {{rent, 999, 0}, {sales, 0, 999}});  // not on the bank

  // By date and id: e takes 0 to -100, b adds 5000 for 4900, a adds 10000 for 14900, c takes 2500
  // for 12400, and d nets 700 - 200 = 500 for 12900.
  const Expected expected = {
      {e, {-100, -100}}, {b, {5000, 4900}}, {a, {10000, 14900}}, {c, {-2500, 12400}}, {d, {500, 12900}},
  };
  EXPECT_EQ(describe(account_running_balances(db, bank)), describe(expected));
  EXPECT_EQ(account_balance(db, bank), 12900);
}

TEST_F(RunningBalanceTest, CreditNormalAccountsGrowWithCredits) {
  const std::int64_t bank = account_id("1000");
  const std::int64_t sales = account_id("4000");
  const std::int64_t card = account_id("2100");
  const std::int64_t first = post("2026-01-01", {{bank, 30000, 0}, {sales, 0, 30000}});
  const std::int64_t refund = post("2026-01-01", {{sales, 1000, 0}, {card, 0, 1000}});
  const std::int64_t second = post("2026-01-05", {{bank, 2000, 0}, {sales, 0, 2000}});

  // Sales counts credits minus debits: 30000, then a debit of 1000 leaves 29000, then 2000 more
  // makes 31000. The same refund raises the card's balance, since there it is a credit.
  EXPECT_EQ(describe(account_running_balances(db, sales)),
            describe(Expected{{first, {30000, 30000}}, {refund, {-1000, 29000}}, {second, {2000, 31000}}}));
  EXPECT_EQ(describe(account_running_balances(db, card)), describe(Expected{{refund, {1000, 1000}}}));
}

TEST_F(RunningBalanceTest, PageShowsTheBalancesOfTheWholeHistory) {
  const std::int64_t bank = account_id("1000");
  const std::int64_t sales = account_id("4000");
  const std::int64_t rent = account_id("6000");
  std::vector<std::int64_t> day;  // day[d] is the entry of April d
  // Fills index 0 so that the index equals the day of the month.
  day.push_back(0);
  for (int d = 1; d <= 20; ++d) {
    day.push_back(post("2026-04-" + std::string(d < 10 ? "0" : "") + std::to_string(d),
                       {{bank, d * 100, 0}, {sales, 0, d * 100}}));
  }
  // Later ids on dates that bound the pages below, one with two lines on the bank.
  const std::int64_t late_2nd = post("2026-04-02", {{rent, 30, 0}, {bank, 0, 30}});
  // Nets 500 - 120 = 380 on the bank, so a page that holds this entry must add up both lines.
  const std::int64_t late_18th = post("2026-04-18", {{bank, 500, 0}, {bank, 0, 120}, {sales, 0, 380}});
  const std::int64_t elsewhere = post("2026-04-19", {{rent, 1, 0}, {sales, 0, 1}});
  const RunningBalances all = account_running_balances(db, bank);
  // Twenty daily entries plus the two late ones; the entry on rent and sales does not touch the
  // bank. The test stops here on a mismatch because the lookups below need these entries.
  ASSERT_EQ(all.size(), 22u) << describe(all);

  struct Page {
    std::string what;
    std::vector<std::int64_t> ids;
  };
  // Several pages cut through a shared date: day[2] without late_2nd, or late_2nd alone. The
  // balance must still count the entries on that date with lower ids and leave out those with
  // higher ones.
  const std::vector<Page> pages = {
      {"the newest entries", {day[20], day[19], late_18th, day[18]}},
      {"the oldest entries", {day[2], day[1]}},
      {"the oldest date without its later entry", {day[1]}},
      {"entries from both ends", {day[20], day[1]}},
      {"the middle", {day[11], day[10]}},
      {"one entry of a shared date", {late_2nd}},
      {"with an entry not on the account and an unknown id", {day[20], elsewhere, 424242}},
  };
  for (const Page& page : pages) {
    Expected expected;
    for (std::int64_t id : page.ids) {
      // Ids that are not on the bank are simply missing from the result, neither refused nor
      // listed with zero.
      if (all.count(id)) expected[id] = all.at(id);
    }
    EXPECT_EQ(describe(account_running_balances(db, bank, page.ids)), describe(expected)) << page.what;
  }
  // 100 + 200 = 300 after April 2, and the later entry of that day takes off 30. By April 20 the
  // daily amounts sum to 100 * (1 + ... + 20) = 21000, before the two late entries are counted.
  EXPECT_EQ(all.at(day[2]).balance, 300);
  EXPECT_EQ(all.at(late_2nd).balance, 270);
  EXPECT_EQ(all.at(late_18th).delta, 380);
  EXPECT_EQ(all.at(day[20]).balance, 21000 - 30 + 380);
  // An empty page means no entries; it must not be taken as a request for the whole history.
  EXPECT_TRUE(account_running_balances(db, bank, {}).empty());
  EXPECT_TRUE(account_running_balances(db, bank, std::vector<std::int64_t>{424242}).empty());
}

TEST_F(RunningBalanceTest, PageOfAQuietAccountInABusyCompany) {
  const std::int64_t bank = account_id("1000");
  const std::int64_t savings = account_id("1010");
  const std::int64_t sales = account_id("4000");
  std::vector<std::int64_t> moves;
  for (int d = 1; d <= 28; ++d) {
    const std::string date = "2026-02-" + std::string(d < 10 ? "0" : "") + std::to_string(d);
    post(date, {{bank, 1000, 0}, {sales, 0, 1000}});
    // Savings moves only on days 7, 14, 21 and 28, so its entries are thinly spread among the
    // daily ones that do not concern it.
    if (d % 7 == 0) moves.push_back(post(date, {{savings, 250, 0}, {bank, 0, 250}}));
  }
  const RunningBalances all = account_running_balances(db, savings);
  EXPECT_EQ(describe(all), describe(Expected{{moves[0], {250, 250}}, {moves[1], {250, 500}},
                                             {moves[2], {250, 750}}, {moves[3], {250, 1000}}}));
  const std::vector<std::int64_t> newest = {moves[3], moves[2]};
  // The page starts at the third move, so the 500 from the two moves before it has to be carried
  // in to reach 750 and 1000.
  EXPECT_EQ(describe(account_running_balances(db, savings, newest)),
            describe(Expected{{moves[2], all.at(moves[2])}, {moves[3], all.at(moves[3])}}));
}

TEST_F(RunningBalanceTest, AccountsWithoutLinesOrMissingAreEmpty) {
  EXPECT_TRUE(account_running_balances(db, account_id("1010")).empty());
  EXPECT_TRUE(account_running_balances(db, 9999).empty());
  // An unknown account has a balance of zero instead of raising an error.
  EXPECT_EQ(account_balance(db, 9999), 0);
}

TEST_F(RunningBalanceTest, AllBalancesAgreeWithEachAccount) {
  const std::int64_t bank = account_id("1000");
  const std::int64_t sales = account_id("4000");
  const std::int64_t loan = account_id("2600");
  const std::int64_t interest = account_id("6150");
  post("2026-01-01", {{bank, 50000, 0}, {loan, 0, 50000}});
  post("2026-01-02", {{loan, 1000, 0}, {interest, 300, 0}, {bank, 0, 1300}});
  post("2026-01-03", {{bank, 800, 0}, {sales, 0, 800}});

  const auto balances = account_balances(db);
  const std::map<std::int64_t, Cents> sorted(balances.begin(), balances.end());
  // Bank is 50000 - 1300 + 800 = 49500 and the loan, which grows with credits, is 50000 - 1000 =
  // 49000. Equality of the maps also requires that accounts without lines are left out.
  const std::map<std::int64_t, Cents> expected = {{bank, 49500}, {loan, 49000}, {interest, 300}, {sales, 800}};
  EXPECT_EQ(sorted, expected);
  for (const auto& [id, balance] : expected) {
    EXPECT_EQ(account_balance(db, id), balance) << "account " << id;
    const RunningBalances running = account_running_balances(db, id);
    Cents last = 0;
    std::int64_t last_id = 0;
    for (const auto& [entry, b] : running) {
      // Dates rise together with ids in this test, so the entry with the highest id is the latest
      // and its running balance must equal the closing one.
      if (entry > last_id) last_id = entry, last = b.balance;
    }
    EXPECT_EQ(last, balance) << "account " << id << "\n" << describe(running);
  }
}

}  // namespace
}  // namespace quilby
