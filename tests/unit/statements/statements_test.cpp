/*
 * Checks the three statements against the hand-made books of StatementsTest. Each table test runs
 * a statement for a period or day, turns the result into JSON and compares the whole object, so an
 * extra, missing or reordered account fails as well as a wrong amount. The expected account lists
 * come from listed, which fills in 0.0 for accounts a case does not name. Changing an entry in the
 * fixture therefore means working out the totals here again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/refusal.h"
#include "statements/account_detail.h"
#include "statements/balance_sheet.h"
#include "statements/profit_loss.h"
#include "statements_fixture.h"

namespace quilby::testing_support {
namespace {

// The maps go from account code to balance in currency units and need only the accounts that are
// not zero.
struct ProfitLossCase {
  std::string what;
  EntryFilter period;
  std::map<std::string, double> income;
  std::map<std::string, double> expenses;
  double total_income;
  double total_expenses;
  double net_income;
};

TEST_F(StatementsTest, ProfitAndLossOverPeriodsAndProperties) {
  // For the first quarter, 4100 gets the batch of 1000.00 plus 300.00 on the last day. Maple alone
  // gets 500.00 + 249.75 = 749.75, as the Oak deposit and the untagged service fall away. With an
  // empty start the retired 4950 is missing from the totals too: 300.30 + 2800.00 = 3100.30,
  // without its 50.00. An empty start means no lower limit, but an empty end matches nothing.
  const std::vector<ProfitLossCase> cases = {
      {"first quarter, last day included, the next day not", {"2026-01-01", "2026-03-31", ""},
       {{"4000", 300.3}, {"4100", 1300.0}}, {{"6010", 75.55}}, 1600.3, 75.55, 1524.75},
      {"one property: the batch members tagged with it", {"2026-01-01", "2026-03-31", "Maple"},
       {{"4000", 100.1}, {"4100", 749.75}}, {}, 849.85, 0, 849.85},
      {"empty start reaches back; the retired account is not listed", {"", "2026-03-31", ""},
       {{"4000", 300.3}, {"4100", 2800.0}}, {{"6000", 400.0}, {"6010", 75.55}, {"6200", 600.0}}, 3100.3, 1075.55,
       2024.75},
      {"a range without entries", {"2023-01-01", "2023-12-31", ""}, {}, {}, 0, 0, 0},
      {"an empty end matches no entry", {"2026-01-01", "", ""}, {}, {}, 0, 0, 0},
      {"a property nobody carries", {"", "2026-12-31", "Elm"}, {}, {}, 0, 0, 0},
  };
  for (const ProfitLossCase& c : cases) {
    const Json expected = {{"income", listed("income", c.income)},
                           {"expenses", listed("expense", c.expenses)},
                           {"total_income", c.total_income},
                           {"total_expenses", c.total_expenses},
                           {"net_income", c.net_income},
                           {"start", c.period.start},
                           {"end", c.period.end},
                           {"property", c.period.property}};
    EXPECT_EQ(profit_loss_json(profit_loss(db, c.period)), expected) << c.what;
  }
}

// total_equity includes retained_earnings on top of the owner's account: 10000.00 + 550.00 =
// 10550.00 in the first case.
struct BalanceSheetCase {
  std::string what;
  std::string as_of;
  std::map<std::string, double> assets;
  std::map<std::string, double> liabilities;
  double retained_earnings;
  double total_assets;
  double total_liabilities;
  double total_equity;
};

TEST_F(StatementsTest, BalanceSheetCarriesRetainedEarningsAcrossTheYearEnd) {
  // Retained earnings do count the retired account: 50.00 + 1500.00 - 600.00 - 400.00 = 550.00 at
  // the end of 2025. The first quarter adds its net income of 1524.75, which gives 2074.75. The
  // contra asset 1510 stands among the assets with a negative balance and so lowers their total.
  const std::vector<BalanceSheetCase> cases = {
      {"last day of the year, both entries of that day in",
       "2025-12-31",
       {{"1000", 8550.0}, {"1500", 3000.0}, {"1510", -600.0}},
       {{"2100", 400.0}},
       550.0,
       10950.0,
       400.0,
       10550.0},
      {"the next year keeps last year's earnings; the quarter's last day is in",
       "2026-03-31",
       {{"1000", 9774.75}, {"1010", 300.0}, {"1500", 3000.0}, {"1510", -600.0}},
       {{"2100", 400.0}},
       2074.75,
       12474.75,
       400.0,
       12074.75},
      {"before the first entry", "2024-01-01", {}, {}, 0, 0, 0, 0},
  };
  for (const BalanceSheetCase& c : cases) {
    // The opening entry of 2025-01-02 is the only one on account 3000. Comparing the dates as text
    // works because year, month and day come in that order with fixed widths.
    const double owner = c.as_of >= "2025-01-02" ? 10000.0 : 0.0;
    const Json expected = {{"as_of", c.as_of},
                           {"assets", listed("asset", c.assets)},
                           {"liabilities", listed("liability", c.liabilities)},
                           {"equity", listed("equity", {{"3000", owner}})},
                           {"retained_earnings", c.retained_earnings},
                           {"total_assets", c.total_assets},
                           {"total_liabilities", c.total_liabilities},
                           {"total_equity", c.total_equity},
                           {"total_liabilities_equity", c.total_liabilities + c.total_equity}};
    const Json actual = balance_sheet_json(balance_sheet(db, c.as_of));
    EXPECT_EQ(actual, expected) << c.what;
    // Tests the accounting equation on the output itself, so a mistake in the table cannot hide
    // books that do not balance.
    EXPECT_EQ(actual["total_assets"], actual["total_liabilities_equity"]) << c.what;
  }
}

// Amounts are in currency units, and the memo has to match the "<code> line" text that the
// fixture's post writes.
Json detail_line(const std::string& date, const std::string& description, const std::string& tag, double debit,
                 double credit, const std::string& memo, const std::string& reference = "") {
  return {{"date", date},          {"description", description}, {"reference", reference},
          {"property_tag", tag},   {"debit", debit},             {"credit", credit},
          {"memo", memo}};
}

TEST_F(StatementsTest, AccountDetailListsLinesOldestFirstWithTheirNormalNet) {
  // The three batch lines share a date and are expected in the order they were posted. Debits less
  // the one credit give 100.10 + 200.20 - 75.55 + 1000.00 = 1224.75. The one-property case below
  // picks lines by index, so inserting a line here shifts its choice.
  const Json checking_quarter = Json::array({
      detail_line("2026-01-10", "Sale", "Maple", 100.1, 0, "1000 line"),
      detail_line("2026-01-20", "Sale", "Oak", 200.2, 0, "1000 line"),
      detail_line("2026-02-05", "Water", "Oak", 0, 75.55, "1000 line"),
      detail_line("2026-03-10", "Acme — rent Maple", "Maple", 500.0, 0, "1000 line"),
      detail_line("2026-03-10", "Acme — rent Oak", "Oak", 250.25, 0, "1000 line"),
      detail_line("2026-03-10", "Acme — rent Maple 2", "Maple", 249.75, 0, "1000 line"),
  });
  const Json service = Json::array({
      detail_line("2025-11-15", "Consulting", "Maple", 0, 1500.0, "4100 line"),
      detail_line("2026-03-10", "Acme — rent Maple", "Maple", 0, 500.0, "4100 line"),
      detail_line("2026-03-10", "Acme — rent Oak", "Oak", 0, 250.25, "4100 line"),
      detail_line("2026-03-10", "Acme — rent Maple 2", "Maple", 0, 249.75, "4100 line"),
      detail_line("2026-03-31", "Quarter-end service", "", 0, 300.0, "4100 line", "Q1"),
  });
  struct Case {
    std::string what;
    std::string code;
    EntryFilter period;
    Json lines;
    double total;
  };
  const std::vector<Case> cases = {
      {"a debit-normal bank account", "1000", {"2026-01-01", "2026-03-31", ""}, checking_quarter, 1224.75},
      {"one property", "1000", {"2026-01-01", "2026-03-31", "Oak"},
       Json::array({checking_quarter[1], checking_quarter[2], checking_quarter[4]}), 374.9},
      {"a credit-normal account across the year end", "4100", {"2025-01-01", "2026-03-31", ""}, service, 2800.0},
      {"a contra asset", "1510", {"", "2026-12-31", ""},
       Json::array({detail_line("2025-12-31", "Depreciation 2025", "Maple", 0, 600.0, "1510 line")}), -600.0},
      {"an empty end", "1000", {"2026-01-01", "", ""}, Json::array(), 0},
  };
  const std::map<std::string, std::pair<std::string, std::string>> accounts = {
      {"1000", {"Checking Account", "asset"}},
      {"4100", {"Service Revenue", "income"}},
      {"1510", {"Accumulated Depreciation", "asset"}}};
  for (const Case& c : cases) {
    // at throws for a code without a row in accounts, so a new case on another account needs its
    // name and type added there. The credit_normal rule below covers just the asset and income
    // types used here.
    const auto& [name, type] = accounts.at(c.code);
    const Json expected = {{"account_id", id_of(c.code)},
                           {"code", c.code},
                           {"name", name},
                           {"type", type},
                           {"credit_normal", type == "income"},
                           {"start", c.period.start},
                           {"end", c.period.end},
                           {"property", c.period.property},
                           {"lines", c.lines},
                           {"total", c.total}};
    EXPECT_EQ(account_detail_json(account_detail(db, id_of(c.code), c.period)), expected) << c.what;
  }
}

TEST_F(StatementsTest, AccountDetailOfNoAccountIsNotFound) {
  try {
    account_detail(db, 999999, {"", "2026-12-31", ""});
    // Reached only when nothing was thrown; without it the test would pass although the unknown id
    // was accepted.
    ADD_FAILURE() << "expected 404";
  } catch (const Refusal& r) {
    EXPECT_EQ(r.status(), 404);
    EXPECT_EQ(std::string(r.what()), "Account not found");
  }
}

}  // namespace
}  // namespace quilby::testing_support
