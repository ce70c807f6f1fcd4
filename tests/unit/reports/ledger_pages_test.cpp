#include <gtest/gtest.h>

#include "journal_fixture.h"
#include "reports/daily_balance.h"
#include "reports/trial_balance.h"

namespace quilby {
namespace {

using testing_support::JournalTest;

class LedgerPagesTest : public JournalTest {};

// Deactivating an account that still holds a balance (the chart only refuses
// deleting it) must not unbalance balanced books.
TEST_F(LedgerPagesTest, AnInactiveAccountWithABalanceKeepsTheTrialBalanceBalanced) {
  const std::int64_t savings = account("1010");
  post("2025-01-05", checking, rent, 100000);
  post("2025-01-06", savings, checking, 30000);
  db.exec("UPDATE accounts SET is_active = 0 WHERE code = '1010'");

  const Json page = trial_balance(db, "2025-12-31");
  EXPECT_TRUE(page["balanced"]) << page.dump(2);
  EXPECT_EQ(page["total_dr"], 1000.0);
  EXPECT_EQ(page["total_cr"], 1000.0);
  Json by_code = Json::object();
  for (const Json& line : page["lines"]) by_code[line["code"].get<std::string>()] = line;
  EXPECT_EQ(by_code["1010"]["debit"], 300.0) << page.dump(2);
  EXPECT_EQ(by_code["1010"]["inactive"], true);
  EXPECT_EQ(by_code["1000"]["debit"], 700.0);
  EXPECT_EQ(by_code["1000"]["inactive"], false);
  EXPECT_EQ(by_code["4000"]["credit"], 1000.0);
}

// The opening balance is read from whichever side of the range is cheaper;
// each way must give the figure of the lines themselves.
TEST_F(LedgerPagesTest, OpeningAndClosingAreTheSameWhicheverSideIsRead) {
  std::vector<std::pair<std::string, Cents>> moves;  // checking's debits less credits
  for (int day = 1; day <= 28; ++day) {
    const std::string date = "2025-02-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
    post(date, checking, rent, 1000 * day);
    post(date, utilities, rent, 5);
    moves.emplace_back(date, 1000 * day);
  }
  post("2025-02-10", utilities, checking, 2500);
  moves.emplace_back("2025-02-10", -2500);
  const std::pair<std::string, std::string> ranges[] = {
      {"2025-02-03", "2025-02-28"}, {"2025-02-26", "2025-02-28"}, {"2025-02-20", "2025-02-22"}, {"2025-02-02", "2025-02-12"},
      {"2025-02-25", "9999-12-31"}};
  for (const auto& [start, end] : ranges) {
    Cents opening = 0, closing = 0;
    for (const auto& [date, cents] : moves) {
      if (date < start) opening += cents;
      if (date <= end) closing += cents;
    }
    const Json page = daily_balance(db, {checking, start, end});
    EXPECT_EQ(page["opening"], from_cents(opening)) << start << ".." << end;
    EXPECT_EQ(page["closing"], from_cents(closing)) << start << ".." << end;
  }
}

}  // namespace
}  // namespace quilby
