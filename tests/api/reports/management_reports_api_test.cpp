/*
 * Checks the cash flow, budget against actual and property profit and loss reports, as JSON and as
 * pages, with a CSV export for the budget. The cases share one company but book in separate years,
 * 2024, 2025 and 2023, so each can compare exact totals. Each case books its entries through the
 * API, asks for a report over a chosen window and compares whole rows, so an additional or missing
 * row fails too. Which accounts count as cash is state on the shared company, and the cash flow
 * case sets it before it books.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "open_company_suite.h"
#include "test_app.h"

namespace quilby::test {
namespace {

// One company; each case books its entries in a year of its own so the
// windows do not see one another's.
class ManagementReportsApiTest : public OpenCompanySuite<ManagementReportsApiTest> {
 protected:
  // The two additional accounts have codes that do not start with a number, for the cash flow case
  // to place. They have to exist before the accounts are read, or codes would lack them.
  static void SetUpTestSuite() {
    open_company("Management Test", "password-management");
    for (const char* name : {"Maple", "Oak"}) ASSERT_EQ(client->post("/api/properties", {{"name", name}}).status, 200);
    for (const auto& [code, type] : {std::pair{"EQ-1", "asset"}, std::pair{"L-X", "liability"}}) {
      ASSERT_EQ(client->post("/api/accounts", {{"code", code}, {"name", std::string("Odd ") + code}, {"type", type}}).status, 200);
    }
    for (const Json& a : client->get("/api/accounts").json()) codes[a["code"].get<std::string>()] = a["id"];
  }

  static std::int64_t id_of(const std::string& code) { return codes.at(code); }

  // Books an amount from the credited to the debited account under one property tag; an empty tag
  // leaves the entry unassigned. A failed ASSERT ends this helper only, not the case that called
  // it.
  static void entry(const std::string& date, const std::string& tag, const std::string& debit,
                    const std::string& credit, double amount) {
    const Json body = {{"date", date}, {"description", "Entry"}, {"property_tag", tag},
                       {"lines", {{{"account_id", id_of(debit)}, {"debit", amount}, {"credit", 0}},
                                  {{"account_id", id_of(credit)}, {"debit", 0}, {"credit", amount}}}}};
    const Reply reply = client->post("/api/transactions", body);
    ASSERT_EQ(reply.status, 200) << reply.body;
  }

  // Turns the cash flag of an account on or off. The request sends code, name and type along with
  // the flag, so the name passed in should be the account's present one; the type is fixed to
  // asset.
  static void flag_bank(const std::string& code, const std::string& name, bool bank) {
    const Json a = {{"code", code}, {"name", name}, {"type", "asset"}, {"is_bank", bank}};
    ASSERT_EQ(client->put("/api/accounts/" + std::to_string(id_of(code)), a).status, 200);
  }

  static Json report(const std::string& path) {
    const Reply reply = client->get(path);
    EXPECT_EQ(reply.status, 200) << path << " " << reply.body;
    return reply.json();
  }

  // Creates a budget and then sets its lines with a second request; answers the id. An empty tag
  // makes a budget for the whole company, and an empty list of lines is accepted.
  static std::int64_t make_budget(const std::string& name, int year, const std::string& tag, const Json& lines) {
    const Reply made = client->post("/api/budgets", {{"name", name}, {"fiscal_year", year}, {"property_tag", tag}});
    const std::int64_t id = made.json().value("id", std::int64_t{0});
    const Reply put = client->put("/api/budgets/" + std::to_string(id) + "/lines", {{"lines", lines}});
    EXPECT_EQ(put.status, 200) << put.body;
    return id;
  }

  static inline std::map<std::string, std::int64_t> codes;
};

TEST_F(ManagementReportsApiTest, CashFlowRoutesEachChangeAndReconcilesCash) {
  // Clears the flag on the bank, savings and petty cash accounts, so that no cash account is left
  // and the refusal below can be seen. Afterwards only 1000 is flagged again, which makes it the
  // one account whose movements count as cash.
  flag_bank("1000", "Checking Account", false);
  flag_bank("1010", "Savings Account", false);
  flag_bank("1050", "Petty Cash", false);
  const Reply none = client->get("/reports/cash-flow?start=2024-01-01&end=2024-12-31");
  EXPECT_EQ(none.status, 404);
  EXPECT_EQ(none.body,
            "No cash account found. Mark your bank and cash accounts as \"Bank or cash account\" in Chart of Accounts.");
  flag_bank("1000", "Checking Account", true);

  entry("2024-01-05", "", "1000", "4000", 1000);  // rent received
  struct Case {
    std::string date, debit;  // credited to the bank
    double amount;
    std::string section, code;  // "" section: left out
    double residual;
  };
  // Each row is booked and reported on a day of its own, so a one-day window isolates one change.
  // Account 3200 lands in no section, so its 100 remains as the residual of -100.
  const Case cases[] = {
      {"2024-02-01", "2000", 500, "operating_adjustments", "2000", 0},
      {"2024-02-02", "3100", 300, "financing_items", "3100", 0},
      {"2024-02-03", "3200", 100, "", "3200", -100},
      {"2024-02-04", "1500", 200, "operating_adjustments", "1500", 0},
      {"2024-02-05", "1900", 50, "investing_items", "1900", 0},
      {"2024-02-06", "2600", 70, "operating_adjustments", "2600", 0},
      {"2024-02-07", "2900", 80, "financing_items", "2900", 0},
      {"2024-02-08", "EQ-1", 90, "investing_items", "EQ-1", 0},
      {"2024-02-09", "L-X", 60, "financing_items", "L-X", 0},
  };
  for (const Case& c : cases) entry(c.date, "", c.debit, "1000", c.amount);

  const Json rent = report("/api/reports/cash-flow?start=2024-01-01&end=2024-01-31");
  EXPECT_EQ(rent["net_income"], 1000.0);
  EXPECT_EQ(rent["operating_cash"], 1000.0);
  EXPECT_EQ(rent["actual_cash_change"], 1000.0);
  EXPECT_EQ(rent["residual"], 0.0);
  // Savings and petty cash must be missing here, as their flags were cleared above.
  EXPECT_EQ(rent["bank_accts"], Json({{{"id", id_of("1000")}, {"code", "1000"}, {"name", "Checking Account"}}}));

  // Running bank balance, starting from January's rent. It must follow the order of the cases,
  // since each day's beginning cash is the previous day's end; after nine payments totalling 1,450
  // it stands at -450.
  double cash = 1000;
  for (const Case& c : cases) {
    const Json r = report("/api/reports/cash-flow?start=" + c.date + "&end=" + c.date);
    Json found = Json::array();
    for (const char* section : {"operating_adjustments", "investing_items", "financing_items"}) {
      // Gathers the items of all three sections, so an item in the wrong section, or in two at
      // once, fails as well.
      for (const Json& item : r[section]) found.push_back({section, item["code"], item["net_change"], item["cash_impact"]});
    }
    // A debit shows as a positive net change with an equal and opposite effect on cash: 500 on
    // account 2000 gives -500. This holds for assets and liabilities alike.
    const Json want = c.section.empty() ? Json::array() : Json({{c.section, c.code, c.amount, -c.amount}});
    EXPECT_EQ(found, want) << c.date;
    EXPECT_EQ(r["beg_cash"], cash) << c.date;
    cash -= c.amount;
    EXPECT_EQ(r["end_cash"], cash) << c.date;
    EXPECT_EQ(r["residual"], c.residual) << c.date;
  }

  // A start after the end: the cash before the start still counts every earlier day.
  const Json backwards = report("/api/reports/cash-flow?start=2024-02-03&end=2024-02-01");
  EXPECT_EQ(backwards["beg_cash"], 1000.0 - 500 - 300);
  // The end counts through 2024-02-01 only: 1,000 - 500.
  EXPECT_EQ(backwards["end_cash"], 500.0);

  const Reply page = client->get("/reports/cash-flow?start=2024-02-01&end=2024-02-03");
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("-500.00"), std::string::npos);
  EXPECT_NE(page.body.find("do not explain -100.00"), std::string::npos);
}

TEST_F(ManagementReportsApiTest, BudgetAgainstActualProratesAndSignsTheVariance) {
  // Period 0 spreads the amount evenly over the year, here 1,000 a month for 4000 and 83.33 for
  // 6010. Period 3 puts the whole amount in March.
  const Json lines = {{{"account_id", id_of("4000")}, {"period", 0}, {"amount", 12000}},
                      {{"account_id", id_of("6020")}, {"period", 3}, {"amount", 1000}},
                      {{"account_id", id_of("6010")}, {"period", 0}, {"amount", 1000}}};
  const std::int64_t plan = make_budget("Plan", 2025, "", lines);
  entry("2025-03-10", "", "6020", "1000", 1250);
  entry("2025-03-11", "Oak", "1000", "4100", 100);

  struct Case {
    std::string window;
    Json income, expense;  // [code, budget, actual, variance, pct]
  };
  // January to July is seven months: 12,000 x 7 / 12 = 7,000 and 1,000 x 7 / 12 = 583.33. The six
  // days in March still get a full month of budget, while the actual amounts follow the exact days
  // and are zero. April drops 6020, which has neither budget nor entries there, and 2026 lies
  // outside the fiscal year, so nothing is left.
  const Case cases[] = {
      {"&start=2025-01-01&end=2025-07-31",
       {{"4000", 7000.0, 0.0, -7000.0, -100.0}, {"4100", 0.0, 100.0, 100.0, nullptr}},
       {{"6010", 583.33, 0.0, 583.33, 100.0}, {"6020", 1000.0, 1250.0, -250.0, -25.0}}},
      {"&start=2025-03-15&end=2025-03-20",
       {{"4000", 1000.0, 0.0, -1000.0, -100.0}},
       {{"6010", 83.33, 0.0, 83.33, 100.0}, {"6020", 1000.0, 0.0, 1000.0, 100.0}}},
      {"&start=2025-04-01&end=2025-04-30",
       {{"4000", 1000.0, 0.0, -1000.0, -100.0}},
       {{"6010", 83.33, 0.0, 83.33, 100.0}}},
      {"&start=2026-01-01&end=2026-12-31", Json::array(), Json::array()},
  };
  for (const Case& c : cases) {
    const Json r = report("/api/reports/budget-actual?budget_id=" + std::to_string(plan) + c.window);
    for (const auto& [key, want] : {std::pair{"rows_income", c.income}, std::pair{"rows_expense", c.expense}}) {
      Json got = Json::array();
      // A positive variance is a good one: income is actual less budget, expense is budget less
      // actual, so 1,000 - 1,250 = -250, or -25 percent. Without a budget there is nothing to
      // divide by, and the percentage is null.
      for (const Json& row : r[key]) got.push_back({row["code"], row["budget"], row["actual"], row["variance"], row["pct"]});
      EXPECT_EQ(got, want) << c.window << " " << key;
    }
  }

  const Json july = report("/api/reports/budget-actual?budget_id=" + std::to_string(plan) + "&start=2025-01-01&end=2025-07-31");
  // The net variance is -6,900.00 + 333.33 = -6,566.67, the same as -1,150.00 less 5,416.67. The
  // variance text of an expense under budget carries a plus sign.
  EXPECT_EQ(july["totals"], Json({{"income_budget", 7000.0}, {"income_budget_text", "7,000.00"},
                                  {"income_actual", 100.0}, {"income_actual_text", "100.00"},
                                  {"income_var", -6900.0}, {"income_var_text", "-6,900.00"},
                                  {"expense_budget", 1583.33}, {"expense_budget_text", "1,583.33"},
                                  {"expense_actual", 1250.0}, {"expense_actual_text", "1,250.00"},
                                  {"expense_var", 333.33}, {"expense_var_text", "+333.33"},
                                  {"net_budget", 5416.67}, {"net_budget_text", "5,416.67"},
                                  {"net_actual", -1150.0}, {"net_actual_text", "-1,150.00"},
                                  {"net_var", -6566.67}, {"net_var_text", "-6,566.67"}}));

  const Reply csv = client->get("/reports/budget-actual?format=csv&budget_id=" + std::to_string(plan) +
                                "&start=2025-01-01&end=2025-07-31");
  EXPECT_EQ(csv.status, 200);
  // Searching backwards from position 0 tests the start of the header, so a charset after the type
  // is accepted.
  EXPECT_EQ(csv.header("content-type").rfind("text/csv", 0), 0u);
  EXPECT_NE(csv.header("content-disposition").find("budget_vs_actual_"), std::string::npos);
  // The export writes plain numbers without thousands separators and ends each line with CRLF, the
  // last one included.
  EXPECT_EQ(csv.body,
            "Section,Account Code,Account Name,Budget,Actual,Variance\r\n"
            "Income,4000,Sales Revenue,7000.0,0.0,-7000.0\r\n"
            "Income,4100,Service Revenue,0.0,100.0,100.0\r\n"
            "Expense,6010,Utilities,583.33,0.0,583.33\r\n"
            "Expense,6020,Insurance,1000.0,1250.0,-250.0\r\n"
            "Net,,,5416.67,-1150.0,-6566.67\r\n");

  // Tagged for Oak: only Oak's entries count, and the default window is the fiscal year.
  const std::int64_t oak = make_budget("Oak plan", 2025, "Oak", {{{"account_id", id_of("4100")}, {"amount", 120}}});
  const Json tagged = report("/api/reports/budget-actual?budget_id=" + std::to_string(oak));
  EXPECT_EQ(tagged["period_start"], "2025-01-01");
  EXPECT_EQ(tagged["period_end"], "2025-12-31");
  EXPECT_EQ(tagged["rows_income"].size(), 1u);
  EXPECT_EQ(tagged["rows_income"][0]["actual"], 100.0);
  // The 1,250.00 of insurance carries no tag, so it does not count for Oak.
  EXPECT_EQ(tagged["rows_expense"], Json::array());

  // No such budget: the first listed, newest year first and then by name.
  const std::int64_t newest = make_budget("Later", 2027, "", Json::array());
  make_budget("Zzz", 2027, "", Json::array());
  EXPECT_EQ(report("/api/reports/budget-actual?budget_id=987654")["selected_id"], newest);
  EXPECT_EQ(report("/api/reports/budget-actual?budget_id=x")["selected_id"], newest);

  const Reply page = client->get("/reports/budget-actual?budget_id=" + std::to_string(plan) + "&start=2025-01-01&end=2025-07-31");
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("7,000.00"), std::string::npos);
  EXPECT_NE(page.body.find("-25.0%"), std::string::npos);
}

// Zed is a tag that was never created as a property, and still gets a column. Maple exists but has
// no entries in 2023 and gets none. Entries without a tag go to a last column of their own.
TEST_F(ManagementReportsApiTest, PropertyPlOrdersColumnsAndTotalsThem) {
  entry("2023-05-01", "Oak", "1000", "4000", 900);
  entry("2023-05-02", "Zed", "1000", "4000", 100);
  entry("2023-05-03", "", "6300", "1000", 25);
  entry("2023-05-04", "Oak", "6020", "1000", 200);
  const Json r = report("/api/reports/property-pl?start=2023-01-01&end=2023-12-31");
  EXPECT_EQ(r["ordered_props"], Json({"Oak", "Zed", "(Unassigned)"}));
  ASSERT_EQ(r["income_accts"].size(), 1u);
  // An account lists only the properties it has amounts for; the totals further down fill the gaps
  // with zero.
  EXPECT_EQ(r["income_accts"][0]["by_prop"], Json({{"Oak", 900.0}, {"Zed", 100.0}}));
  EXPECT_EQ(r["income_accts"][0]["total"], 1000.0);
  Json expense_codes = Json::array();
  for (const Json& a : r["expense_accts"]) expense_codes.push_back(a["code"]);
  // The entries were booked with 6300 first, so this order comes from the codes.
  EXPECT_EQ(expense_codes, Json({"6020", "6300"}));
  EXPECT_EQ(r["inc_totals"], Json({{"Oak", 900.0}, {"Zed", 100.0}, {"(Unassigned)", 0.0}, {"__total__", 1000.0}}));
  EXPECT_EQ(r["exp_totals"], Json({{"Oak", 200.0}, {"Zed", 0.0}, {"(Unassigned)", 25.0}, {"__total__", 225.0}}));
  // Income less expense in each column: 900 - 200 = 700 for Oak, and 0 - 25 = -25 for the untagged
  // entry. The columns add up to 775.00, which is also 1,000 - 225.
  EXPECT_EQ(r["net_by_prop"], Json({{"Oak", 700.0}, {"Zed", 100.0}, {"(Unassigned)", -25.0}, {"__total__", 775.0}}));

  const Reply page = client->get("/reports/property-pl?start=2023-01-01&end=2023-12-31");
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("property=Oak"), std::string::npos);
  EXPECT_NE(page.body.find("775.00"), std::string::npos);
}

}  // namespace
}  // namespace quilby::test
