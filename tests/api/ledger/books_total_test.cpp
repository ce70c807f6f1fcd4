// The books' totals stay within 64 bits: a posting that would take the
// ledger's debits past the bound is refused, and every page that adds the
// lines up answers, however large the amounts already held.
#include <gtest/gtest.h>

#include <string>

#include "open_company_suite.h"
#include "test_app.h"

namespace quilby::test {
namespace {

class BooksTotalTest : public OpenCompanySuite<BooksTotalTest> {
 protected:
  static void SetUpTestSuite() {
    open_company("Books Total", "password-totals");
    for (const Json& a : client->get("/api/accounts").json()) {
      if (a["code"] == "1000") bank = a["id"];
      if (a["code"] == "4000") rent = a["id"];
    }
  }

  // `lines` debits of `amount` on the bank against as many credits to rent.
  static Json entry(int lines, const std::string& amount) {
    Json body = {{"date", "2026-03-01"}, {"description", "Large"}, {"lines", Json::array()}};
    for (int i = 0; i < lines; ++i) {
      body["lines"].push_back({{"account_id", bank}, {"debit", amount}});
      body["lines"].push_back({{"account_id", rent}, {"credit", amount}});
    }
    return body;
  }

  static inline std::int64_t bank = 0;
  static inline std::int64_t rent = 0;
};

TEST_F(BooksTotalTest, APostingPastTheBooksTotalIsRefusedAndTheReportsStillAdd) {
  // 10,000 of the largest amount: 9,999,999,999,999,900.00, just inside the bound.
  const Reply held = client->post("/api/transactions", entry(10'000, "999999999999.99"));
  ASSERT_EQ(held.status, 200) << held.body.substr(0, 300);

  const Reply refused = client->post("/api/transactions", entry(1, "1000.00"));
  EXPECT_EQ(refused.status, 400) << refused.body;
  EXPECT_EQ(refused.json().value("error", ""),
            "This change would take the books' total debits past 10,000,000,000,000,000.00, the most their totals "
            "can hold. Nothing was recorded.");
  EXPECT_EQ(client->post("/api/transactions", entry(1, "99.99")).status, 200) << "room below the bound is used";

  const std::string account = std::to_string(bank);
  for (const std::string& page :
       {"/api/transactions?account_id=" + account, "/api/accounts/" + account + "/check-info",
        std::string("/api/dashboard"), std::string("/api/reports/profit-loss?start=2026-01-01&end=2026-12-31"),
        std::string("/api/reports/balance-sheet?date=2026-12-31"), std::string("/api/reports/schedule-e?year=2026")}) {
    const Reply reply = client->get(page);
    EXPECT_EQ(reply.status, 200) << page << ": " << reply.body.substr(0, 300);
  }

  // Every line cleared adds up to the held total, not a wrapped one.
  const Json prepared =
      client->get("/api/reconcile/prepare?account_id=" + account + "&statement_date=2026-03-31").json();
  Json ids = Json::array();
  for (const Json& row : prepared["lines"]) ids.push_back(row["line_id"]);
  const Reply finish = client->post("/api/reconcile/finish", {{"account_id", bank},
                                                              {"statement_date", "2026-03-31"},
                                                              {"statement_balance", 0},
                                                              {"cleared_line_ids", ids}});
  EXPECT_EQ(finish.status, 409) << finish.body;
  EXPECT_NE(finish.json().value("error", "").find("(9999999999999999.99)"), std::string::npos) << finish.body;
}

}  // namespace
}  // namespace quilby::test
