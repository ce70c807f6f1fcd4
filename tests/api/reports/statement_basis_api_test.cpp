/*
 * Compares the profit and loss statement and the balance sheet, on the accrual and the cash basis,
 * with figures worked by hand. One company is filled through the API before the first test and
 * shared by the rest, along with a static map from account code to id. The January tests ask for
 * nothing after January 31, so the February documents that one test adds don't disturb them in
 * whatever order they run. That February test does build on January, as its last figure carries
 * January's cash result forward.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "open_company_suite.h"
#include "test_app.h"

namespace quilby::test {
namespace {

// One company whose January 2026 holds, worked by hand:
// - owner's money in: 5,000.00 to checking on 2026-01-02, a plain entry;
// - an invoice of 200.00 (4000) + 100.00 (4100) dated 2026-01-10, 100.00 of it paid on 2026-01-20;
// - a bill of 300.00 (6020) + 50.00 (1500, an asset) dated 2026-01-15, unpaid;
// - repairs of 20.50 paid from checking on 2026-01-25, a plain entry.
class StatementBasisApiTest : public OpenCompanySuite<StatementBasisApiTest> {
 protected:
  static void SetUpTestSuite() {
    open_company("Basis Test", "password-basis");
    // Must come before the first entry, because the accounts below are looked up by code with
    // at(), which throws when a code is missing.
    for (const Json& a : client->get("/api/accounts").json()) codes[a["code"].get<std::string>()] = a["id"];
    entry("2026-01-02", "1000", "3000", 5000);
    const Reply customer = client->post("/api/payees", {{"name", "Tenant"}, {"role", "customer"}});
    // Two income lines in the ratio 2 to 1, so that a part payment has to be divided between
    // accounts on the cash basis.
    const Reply invoice = client->post(
        "/api/invoices",
        {{"customer_id", customer.json()["id"]},
         {"invoice_date", "2026-01-10"},
         {"terms", "Net 30"},
         {"lines",
          Json::array(
              {{{"description", "Rent"}, {"qty", 1}, {"rate", 200}, {"income_account_id", codes.at("4000")}},
               {{"description", "Parking"}, {"qty", 1}, {"rate", 100}, {"income_account_id", codes.at("4100")}}})}});
    ASSERT_EQ(invoice.status, 200) << invoice.body;
    const std::string invoice_path = "/api/invoices/" + std::to_string(invoice.json()["id"].get<std::int64_t>());
    // The invoice is finalized before its payment is recorded. Paying 100.00 of 300.00 leaves
    // 200.00 in receivables, account 1100, at the end of January.
    ASSERT_EQ(client->post(invoice_path + "/finalize").status, 200);
    const Reply paid =
        client->post(invoice_path + "/payments",
                     {{"paid_date", "2026-01-20"}, {"amount", 100}, {"bank_account_id", codes.at("1000")}});
    ASSERT_EQ(paid.status, 200) << paid.body;
    const Reply vendor = client->post("/api/payees", {{"name", "Insurer"}, {"role", "vendor"}});
    // One expense line and one asset line: on accrual the bill adds 350.00 to what is owed but
    // only 300.00 to the expenses.
    const Reply bill = client->post(
        "/api/bills",
        {{"vendor_id", vendor.json()["id"]},
         {"bill_date", "2026-01-15"},
         {"lines",
          Json::array({{{"description", "Cover"}, {"expense_account_id", codes.at("6020")}, {"amount", 300}},
                       {{"description", "Ladder"}, {"expense_account_id", codes.at("1500")}, {"amount", 50}}})}});
    ASSERT_EQ(bill.status, 200) << bill.body;
    ASSERT_EQ(client->post("/api/bills/" + std::to_string(bill.json()["id"].get<std::int64_t>()) + "/post").status,
              200);
    entry("2026-01-25", "6000", "1000", 20.5);
  }

  // Books one amount as a debit to the first account and a credit to the second, so the entry
  // balances by construction. Such an entry belongs to no invoice or bill and counts the same on
  // both bases.
  static void entry(const std::string& date, const std::string& debit, const std::string& credit, double amount) {
    const Json body = {{"date", date},
                       {"description", "Entry"},
                       {"lines",
                        {{{"account_id", codes.at(debit)}, {"debit", amount}, {"credit", 0}},
                         {{"account_id", codes.at(credit)}, {"debit", 0}, {"credit", amount}}}}};
    const Reply reply = client->post("/api/transactions", body);
    ASSERT_EQ(reply.status, 200) << reply.body;
  }

  // A wrong status marks the test failed without ending it, as ASSERT can't be used in a function
  // that returns a value.
  static Json get(const std::string& path) {
    const Reply reply = client->get(path);
    EXPECT_EQ(reply.status, 200) << path << ": " << reply.body;
    return reply.json();
  }

  // code -> balance of the accounts that carry one.
  static std::map<std::string, double> balances(const Json& rows) {
    std::map<std::string, double> shown;
    for (const Json& row : rows) {
      // Rows at zero are skipped, so the expected maps name just the accounts with an amount, and
      // a section in which nothing is owed compares equal to an empty map.
      if (row["balance"] != 0.0) shown[row["code"].get<std::string>()] = row["balance"].get<double>();
    }
    return shown;
  }

  static inline std::map<std::string, std::int64_t> codes;
};

TEST_F(StatementBasisApiTest, ProfitAndLossCountsOnlyWhatWasPaidOnTheCashBasis) {
  struct Case {
    std::string query;
    std::map<std::string, double> income, expenses;
    double total_income, total_expenses, net_income;
  };
  // The first two cases must agree because accrual is the default. Accrual income is 300.00 and
  // expenses are 300.00 + 20.50, a net of -20.50. On cash the 100.00 received is shared by line:
  // 100 x 200/300 = 66.67 and 100 x 100/300 = 33.33, which add up to 100.00 again. Less repairs of
  // 20.50, that leaves 79.50.
  const Case cases[] = {
      {"", {{"4000", 200.0}, {"4100", 100.0}}, {{"6000", 20.5}, {"6020", 300.0}}, 300.0, 320.5, -20.5},
      {"&basis=accrual", {{"4000", 200.0}, {"4100", 100.0}}, {{"6000", 20.5}, {"6020", 300.0}}, 300.0, 320.5, -20.5},
      // 100.00 paid over lines of 200.00 and 100.00; the unpaid bill counts nothing, its asset line never.
      {"&basis=cash", {{"4000", 66.67}, {"4100", 33.33}}, {{"6000", 20.5}}, 100.0, 20.5, 79.5},
  };
  for (const Case& c : cases) {
    const Json pl = get("/api/reports/profit-loss?start=2026-01-01&end=2026-01-31" + c.query);
    EXPECT_EQ(balances(pl["income"]), c.income) << c.query << pl.dump(1);
    EXPECT_EQ(balances(pl["expenses"]), c.expenses) << c.query << pl.dump(1);
    EXPECT_EQ(pl["total_income"], c.total_income) << c.query;
    EXPECT_EQ(pl["total_expenses"], c.total_expenses) << c.query;
    EXPECT_EQ(pl["net_income"], c.net_income) << c.query;
    // The accrual reply has no basis key, so a missing key is read as accrual, while the cash
    // reply has to name its basis.
    EXPECT_EQ(pl.value("basis", "accrual"), c.query.ends_with("cash") ? "cash" : "accrual") << c.query;
  }
  // The accrual answer is the statement as it always was: no key of its own.
  const std::string plain = client->get("/api/reports/profit-loss?start=2026-01-01&end=2026-01-31").body;
  // Compares the raw bodies, so that asking for accrual by name may not change a single character.
  EXPECT_EQ(client->get("/api/reports/profit-loss?start=2026-01-01&end=2026-01-31&basis=accrual").body, plain);
  EXPECT_EQ(plain.find("basis"), std::string::npos);
}

TEST_F(StatementBasisApiTest, TheCashBalanceSheetDropsWhatDocumentsOweAndStillBalances) {
  struct Case {
    std::string query;
    std::map<std::string, double> assets, liabilities;
    double retained_earnings, total_assets;
  };
  // Checking at the end of January is 5,000.00 + 100.00 - 20.50 = 5,079.50. On accrual, 200.00
  // receivable and the 50.00 asset bring assets to 5,329.50, matched by 350.00 owed + 5,000.00
  // equity - 20.50 earnings. On cash the receivable, the unpaid asset and the payable all go,
  // leaving 5,000.00 + 79.50. On January 15 accrual earnings are 300.00 - 300.00 = 0.
  const Case cases[] = {
      {"?date=2026-01-31", {{"1000", 5079.5}, {"1100", 200.0}, {"1500", 50.0}}, {{"2000", 350.0}}, -20.5, 5329.5},
      {"?date=2026-01-31&basis=cash", {{"1000", 5079.5}}, {}, 79.5, 5079.5},
      // Before the payment nothing of either document is on the cash books.
      {"?date=2026-01-15&basis=cash", {{"1000", 5000.0}}, {}, 0.0, 5000.0},
      {"?date=2026-01-15", {{"1000", 5000.0}, {"1100", 300.0}, {"1500", 50.0}}, {{"2000", 350.0}}, 0.0, 5350.0},
  };
  for (const Case& c : cases) {
    const Json sheet = get("/api/reports/balance-sheet" + c.query);
    EXPECT_EQ(balances(sheet["assets"]), c.assets) << c.query << sheet.dump(1);
    EXPECT_EQ(balances(sheet["liabilities"]), c.liabilities) << c.query << sheet.dump(1);
    // The owner's money is a plain entry, so the equity is the same in the four cases. Earnings
    // are reported in their own field, not as a row here.
    EXPECT_EQ(balances(sheet["equity"]), (std::map<std::string, double>{{"3000", 5000.0}})) << c.query;
    EXPECT_EQ(sheet["retained_earnings"], c.retained_earnings) << c.query;
    EXPECT_EQ(sheet["total_assets"], c.total_assets) << c.query;
    // The expected total of assets is used for the other side as well, which is the check that the
    // sheet balances.
    EXPECT_EQ(sheet["total_liabilities_equity"], c.total_assets) << c.query << " balances";
  }
  // Retained earnings on the cash basis are the cash profit and loss of the whole history.
  EXPECT_EQ(get("/api/reports/profit-loss?start=&end=2026-01-31&basis=cash")["net_income"],
            get("/api/reports/balance-sheet?date=2026-01-31&basis=cash")["retained_earnings"]);
}

// February: a bill of 80.00 settled by a vendor credit of 30.00 and a payment of 50.00.
TEST_F(StatementBasisApiTest, ABillSettledByCreditAndCashOwesNothingOnEitherBasis) {
  const Reply vendor = client->post("/api/payees", {{"name", "Hardware store"}, {"role", "vendor"}});
  // The bill and the credit use the same account, so the credit lowers the very expense the bill
  // raised.
  const auto lines = [](double amount) {
    return Json::array({{{"description", "Parts"}, {"expense_account_id", codes.at("6020")}, {"amount", amount}}});
  };
  const Reply bill = client->post(
      "/api/bills", {{"vendor_id", vendor.json()["id"]}, {"bill_date", "2026-02-01"}, {"lines", lines(80)}});
  ASSERT_EQ(bill.status, 200) << bill.body;
  const std::int64_t bill_id = bill.json()["id"];
  ASSERT_EQ(client->post("/api/bills/" + std::to_string(bill_id) + "/post").status, 200);
  const Reply credit = client->post(
      "/api/vendor-credits", {{"vendor_id", vendor.json()["id"]}, {"credit_date", "2026-02-02"}, {"lines", lines(30)}});
  ASSERT_EQ(credit.status, 200) << credit.body;
  const std::string credit_path = "/api/vendor-credits/" + std::to_string(credit.json()["id"].get<std::int64_t>());
  ASSERT_EQ(client->post(credit_path + "/post").status, 200);
  // The credit is posted before it is applied. Applying 30.00 leaves 50.00 of the 80.00 open,
  // exactly what the payment below settles.
  const Reply applied =
      client->post(credit_path + "/apply", {{"bill_id", bill_id}, {"amount", 30}, {"date", "2026-02-03"}});
  ASSERT_EQ(applied.status, 200) << applied.body;
  const Reply paid = client->post("/api/bills/" + std::to_string(bill_id) + "/payments",
                                  {{"paid_date", "2026-02-04"}, {"amount", 50}, {"bank_account_id", codes.at("1000")}});
  ASSERT_EQ(paid.status, 200) << paid.body;

  // Both bases arrive at 50.00 by different ways: accrual takes the bill of 80.00 less the credit
  // of 30.00, cash counts the 50.00 that was paid.
  for (const char* basis : {"accrual", "cash"}) {
    const Json pl = get(std::string("/api/reports/profit-loss?start=2026-02-01&end=2026-02-28&basis=") + basis);
    EXPECT_EQ(balances(pl["expenses"]), (std::map<std::string, double>{{"6020", 50.0}})) << basis << pl.dump(1);
    const Json sheet = get(std::string("/api/reports/balance-sheet?date=2026-02-28&basis=") + basis);
    EXPECT_EQ(sheet["total_assets"], sheet["total_liabilities_equity"]) << basis << sheet.dump(1);
  }
  const Json cash = get("/api/reports/balance-sheet?date=2026-02-28&basis=cash");
  // Checked for cash alone, since on accrual January's unpaid bill of 350.00 is still owed at this
  // date.
  EXPECT_EQ(balances(cash["liabilities"]), (std::map<std::string, double>{})) << cash.dump(1);
  EXPECT_EQ(cash["retained_earnings"], 29.5) << "79.50 in January, less 50.00 in February";
}

// The names are matched by exact case, so "Cash" is refused too. These two reports answer 400,
// where the year-over-year report falls back to cash.
TEST_F(StatementBasisApiTest, AnUnknownBasisIsRefused) {
  for (const char* path : {"/api/reports/profit-loss?basis=Cash", "/api/reports/balance-sheet?basis=modified"}) {
    const Reply reply = client->get(path);
    EXPECT_EQ(reply.status, 400) << path;
    EXPECT_EQ(reply.json().value("error", ""), "Choose the basis: cash or accrual.") << path;
  }
}

}  // namespace
}  // namespace quilby::test
