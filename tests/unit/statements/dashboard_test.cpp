/*
 * Compares the dashboard report with written-out figures for the books that StatementsTest
 * provides. The day is passed in, so the results do not depend on the clock. Some tests first
 * change accounts or the company profile through SQL and then see which account the report picks
 * for its recent entries. The last one stores a choice with set_dashboard_account and reads it
 * back through dashboard().
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/refusal.h"
#include "statements/dashboard.h"
#include "statements_fixture.h"

namespace quilby::testing_support {
namespace {

constexpr char MID_MARCH[] = "2026-03-15";

Json month(const std::string& name, double income, double expenses) {
  return {{"month", name}, {"income", income}, {"expenses", expenses}, {"net", income - expenses}};
}

// A row for an entry outside a batch: batch_id is null, and entry_count and ids are absent. The
// amount has no sign, while the delta shows the direction: the water bill has 75.55 and -75.55.
Json recent(std::int64_t id, const std::string& date, const std::string& description, const std::string& tag,
            double amount, double delta, double balance) {
  return {{"id", id},
          {"date", date},
          {"description", description},
          {"reference", ""},
          {"property_tag", tag},
          {"batch_id", nullptr},
          {"amount", amount},
          {"bank_delta", delta},
          {"balance", balance}};
}

using DashboardTest = StatementsTest;

TEST_F(DashboardTest, FiguresOfTheFixtureInMidMarch) {
  // Entries of one batch fold into a single row that carries the newest id and lists the ids
  // newest first. Its balance is the one after the whole batch: 8774.75 + 1000 = 9774.75.
  const Json batch = {{"id", e11},
                      {"date", "2026-03-10"},
                      {"description", "Acme (3 entries)"},
                      {"reference", ""},
                      {"property_tag", "Multiple"},
                      {"batch_id", "b1"},
                      {"amount", 1000.0},
                      {"bank_delta", 1000.0},
                      {"balance", 9774.75},
                      {"entry_count", 3},
                      {"ids", {e11, e10, e9}}};
  // The figures do not share one cut-off. Year-to-date income stops at the given day with 300.3 +
  // 1000 = 1300.3, while the March column shows 1300 for the full month. Bank balances and recent
  // rows go further still: the sale of April 1 is listed and is part of 10774.74.
  const Json expected = {
      {"ytd_income", 1300.3},
      {"ytd_expenses", 75.55},
      {"ytd_net", 1224.75},
      {"bank_accounts",
       {{{"id", id_of("1000")}, {"name", "Checking Account"}, {"code", "1000"}, {"balance", 10774.74}},
        {{"id", id_of("1010")}, {"name", "Savings Account"}, {"code", "1010"}, {"balance", 300.0}},
        {{"id", id_of("1050")}, {"name", "Petty Cash"}, {"code", "1050"}, {"balance", 0.0}}}},
      {"recent_account_id", id_of("1000")},
      {"recent_transactions",
       {recent(e13, "2026-04-01", "Sale", "", 999.99, 999.99, 10774.74), batch,
        recent(e8, "2026-02-05", "Water", "Oak", 75.55, -75.55, 8774.75),
        recent(e7, "2026-01-20", "Sale", "Oak", 200.2, 200.2, 8850.3),
        recent(e6, "2026-01-10", "Sale", "Maple", 100.1, 100.1, 8650.1),
        recent(e3, "2025-11-15", "Consulting", "Maple", 1500.0, 1500.0, 8550.0),
        recent(e2, "2025-06-30", "Lawn equipment", "", 3000.0, -3000.0, 7050.0),
        recent(e1, "2025-01-02", "Opening balance", "", 10000.0, 10000.0, 10050.0),
        recent(e0, "2024-05-01", "Old consulting", "", 50.0, 50.0, 50.0)}},
      {"monthly_data",
       {month("Oct", 0, 0), month("Nov", 1500, 0), month("Dec", 0, 1000), month("Jan", 300.3, 0),
        month("Feb", 0, 75.55), month("Mar", 1300, 0)}}};
  EXPECT_EQ(dashboard_json(dashboard(db, std::nullopt, MID_MARCH)), expected);
}

TEST_F(DashboardTest, JanuaryReachesBackIntoLastYear) {
  const Json report = dashboard_json(dashboard(db, std::nullopt, "2026-01-31"));
  EXPECT_EQ(report["ytd_income"], 300.3) << report.dump(1);
  EXPECT_EQ(report["ytd_expenses"], 0.0) << report.dump(1);
  // Six months ending with the given one, five of them from the year before. The year to date
  // starts again in January, so November's 1500 and December's 1000 show up here but not in the
  // two sums above.
  const Json expected = {month("Aug", 0, 0),   month("Sep", 0, 0),    month("Oct", 0, 0),
                         month("Nov", 1500, 0), month("Dec", 0, 1000), month("Jan", 300.3, 0)};
  EXPECT_EQ(report["monthly_data"], expected);
}

TEST_F(DashboardTest, RecentAccountFollowsTheRequestThenTheStoredChoice) {
  struct Case {
    std::string what;
    std::string change;  // SQL applied before the case, cumulatively
    std::optional<std::string> requested;
    std::string shown;  // code of the recent account
  };
  // The cases share one database, so their order matters: the choice of 1010 stored in the fourth
  // is still there when the last one retires that account, and the report falls back to 1000. A
  // requested account that does not qualify falls back the same way and raises no error.
  const std::vector<Case> cases = {
      {"nothing chosen: the first bank account", "", std::nullopt, "1000"},
      {"a requested bank account", "", "1010", "1010"},
      {"a requested account that is not a bank account", "", "1500", "1000"},
      {"the stored choice", "UPDATE company_profile SET dashboard_account_id = (SELECT id FROM accounts WHERE code = '1010')",
       std::nullopt, "1010"},
      {"a request wins over the stored choice", "", "1050", "1050"},
      {"a stored account later retired", "UPDATE accounts SET is_active = 0 WHERE code = '1010'", std::nullopt, "1000"},
  };
  for (const Case& c : cases) {
    if (!c.change.empty()) db.exec(c.change);
    const std::optional<std::int64_t> requested = c.requested ? std::optional(id_of(*c.requested)) : std::nullopt;
    const Dashboard report = dashboard(db, requested, MID_MARCH);
    EXPECT_EQ(report.recent_account_id, std::optional(id_of(c.shown))) << c.what;
  }
}

TEST_F(DashboardTest, WithoutBankAccountsTheCompanysNewestTenAreShown) {
  db.exec("UPDATE accounts SET is_bank = 0");
  const Json report = dashboard_json(dashboard(db, std::nullopt, MID_MARCH));
  EXPECT_EQ(report["bank_accounts"], Json::array());
  EXPECT_TRUE(report["recent_account_id"].is_null());
  Json ids = Json::array();
  for (const Json& row : report["recent_transactions"]) {
    ids.push_back(row["id"]);
    // With no bank account there is no bank side to an entry, so the delta is zero and the running
    // balance is left out altogether.
    EXPECT_EQ(row["bank_delta"], 0.0) << row.dump();
    EXPECT_FALSE(row.contains("balance")) << row.dump();
  }
  // Ten rows rather than ten entries: e11, e10 and e9 share one row, so the list reaches back to
  // e2.
  EXPECT_EQ(ids, Json({e13, e12, e11, e8, e7, e6, e5, e4, e3, e2}));
  EXPECT_EQ(report["recent_transactions"][2]["entry_count"], 3) << report["recent_transactions"][2].dump();
  EXPECT_EQ(report["recent_transactions"][2]["amount"], 1000.0) << report["recent_transactions"][2].dump();
}

TEST_F(DashboardTest, OnlyAnActiveBankAccountCanBeStored) {
  db.exec("UPDATE accounts SET is_active = 0 WHERE code = '1050'");
  // A retired bank account, accounts that are not bank accounts and an id without an account must
  // get the same status and message.
  for (const std::int64_t refused : {id_of("1500"), id_of("1050"), id_of("2100"), std::int64_t{999999}}) {
    try {
      set_dashboard_account(db, refused);
      ADD_FAILURE() << "account " << refused << " was stored";
    } catch (const Refusal& r) {
      EXPECT_EQ(r.status(), 400) << refused;
      EXPECT_EQ(std::string(r.what()), "Not an active bank account.") << refused;
    }
  }
  // With the profile row gone, a bare UPDATE would match nothing and lose the choice, so storing
  // it has to create row 1.
  db.exec("DELETE FROM company_profile");
  set_dashboard_account(db, id_of("1010"));
  EXPECT_EQ(db.execAndGet("SELECT dashboard_account_id FROM company_profile WHERE id = 1").getInt64(), id_of("1010"));
  EXPECT_EQ(dashboard(db, std::nullopt, MID_MARCH).recent_account_id, std::optional(id_of("1010")));
}

}  // namespace
}  // namespace quilby::testing_support
