#include <gtest/gtest.h>

#include <string>

#include "books/dates.h"
#include "open_company_suite.h"
#include "test_app.h"

namespace quilby::test {
namespace {

class ExportApiTest : public OpenCompanySuite<ExportApiTest> {
 protected:
  static void SetUpTestSuite() { open_company("Export Test", "password-export"); }

  static std::int64_t account_id(const std::string& code) {
    for (const Json& a : client->get("/api/accounts").json()) {
      if (a["code"] == code) return a["id"];
    }
    return 0;
  }
};

TEST_F(ExportApiTest, JournalLinesAreWrittenSafeForSpreadsheets) {
  const std::int64_t checking = account_id("1000");
  const std::int64_t fees = account_id("6300");
  const auto post = [&](const std::string& date, const std::string& description, const std::string& memo) {
    const Json body = {{"date", date},
                       {"description", description},
                       {"reference", "R-1"},
                       {"property_tag", "Oak, Unit 2"},
                       {"lines", Json::array({{{"account_id", fees}, {"debit", 1}, {"memo", memo}},
                                              {{"account_id", checking}, {"credit", 1}}})}};
    ASSERT_EQ(client->post("/api/transactions", body).status, 200);
  };
  post("2024-02-01", "=SUM(A1:A2)", "fee, monthly");
  post("2024-02-02", "-5 discount", "say \"hi\"");
  post("2024-02-03", "x;=1+1", "");  // a spreadsheet splitting on ";" would start a formula
  post("2023-12-31", "Outside the range", "");

  const Reply reply = client->get("/api/export/transactions?start=2024-01-01&end=2024-12-31");
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.header("content-type").rfind("text/csv", 0), 0u) << reply.header("content-type");
  EXPECT_EQ(reply.header("content-disposition"), "attachment; filename=\"transactions_" + today_iso() + ".csv\"");
  EXPECT_EQ(reply.body,
            "Date,Description,Reference,Segment,Account Code,Account Name,Account Type,Debit,Credit,Memo\r\n"
            "2024-02-01,'=SUM(A1:A2),R-1,\"Oak, Unit 2\",6300,Bank Fees,expense,1.0,0.0,\"fee, monthly\"\r\n"
            "2024-02-01,'=SUM(A1:A2),R-1,\"Oak, Unit 2\",1000,Checking Account,asset,0.0,1.0,\r\n"
            "2024-02-02,'-5 discount,R-1,\"Oak, Unit 2\",6300,Bank Fees,expense,1.0,0.0,\"say \"\"hi\"\"\"\r\n"
            "2024-02-02,'-5 discount,R-1,\"Oak, Unit 2\",1000,Checking Account,asset,0.0,1.0,\r\n"
            "2024-02-03,\"x;=1+1\",R-1,\"Oak, Unit 2\",6300,Bank Fees,expense,1.0,0.0,\r\n"
            "2024-02-03,\"x;=1+1\",R-1,\"Oak, Unit 2\",1000,Checking Account,asset,0.0,1.0,\r\n");
  EXPECT_NE(client->get("/api/export/transactions").body.find("Outside the range"), std::string::npos)
      << "without bounds every entry is written";
}

TEST_F(ExportApiTest, ChartHoldsOnlyActiveAccounts) {
  ASSERT_EQ(client->post("/api/accounts", {{"code", "6950"}, {"name", "Retired One"}, {"type", "expense"}}).status,
            200);
  ASSERT_EQ(client->del("/api/accounts/" + std::to_string(account_id("6950"))).status, 200);
  const Reply reply = client->get("/api/export/chart-of-accounts");
  ASSERT_EQ(reply.status, 200);
  EXPECT_EQ(reply.header("content-disposition"), "attachment; filename=\"chart_of_accounts.csv\"");
  EXPECT_EQ(reply.body.rfind("Code,Name,Type,Description\r\n1000,Checking Account,asset,", 0), 0u) << reply.body;
  EXPECT_EQ(reply.body.find("Retired One"), std::string::npos);
  EXPECT_NE(reply.body.find("\r\n6300,Bank Fees,expense,"), std::string::npos);
}

}  // namespace
}  // namespace quilby::test
