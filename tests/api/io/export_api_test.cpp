/*
 * Checks the CSV exports of the journal and of the chart of accounts through the HTTP API, against
 * one company opened for the suite. The first test posts a few entries and compares the whole
 * body, to pin quoting and formula handling. The second inserts thousands of entries straight into
 * the database and builds the expected text in the same loop, to pin order and completeness. Both
 * journal tests keep to dates of their own, since a date range is what separates their entries.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <tuple>
#include <string>

#include <SQLiteCpp/SQLiteCpp.h>

#include "books/dates.h"
#include "open_company_suite.h"
#include "test_app.h"
#include "vault/get_db.h"

namespace quilby::test {
namespace {

class ExportApiTest : public OpenCompanySuite<ExportApiTest> {
 protected:
  static void SetUpTestSuite() { open_company("Export Test", "password-export"); }

  // Finds an account's id by its code through the API; 0 when no account has the code.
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
  // Posts one balanced entry of 1, fees debited and checking credited. The comma in the tag forces
  // quotes around the Segment field. A failed ASSERT leaves only this lambda, so the test reports
  // it and goes on.
  const auto post = [&](const std::string& date, const std::string& description, const std::string& memo) {
    const Json body = {{"date", date},
                       {"description", description},
                       {"reference", "R-1"},
                       {"property_tag", "Oak, Unit 2"},
                       {"lines", Json::array({{{"account_id", fees}, {"debit", 1}, {"memo", memo}},
                                              {{"account_id", checking}, {"credit", 1}}})}};
    ASSERT_EQ(client->post("/api/transactions", body).status, 200);
  };
  // A leading "=" or "-" is expected back with an apostrophe in front, so that a spreadsheet takes
  // it as text. The comma in the memo calls for quotes instead.
  post("2024-02-01", "=SUM(A1:A2)", "fee, monthly");
  post("2024-02-02", "-5 discount", "say \"hi\"");
  post("2024-02-03", "x;=1+1", "");  // a spreadsheet splitting on ";" would start a formula
  // One day before the requested start, so it must be missing from the bounded export.
  post("2023-12-31", "Outside the range", "");

  const Reply reply = client->get("/api/export/transactions?start=2024-01-01&end=2024-12-31");
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.header("content-type").rfind("text/csv", 0), 0u) << reply.header("content-type");
  EXPECT_EQ(reply.header("content-disposition"), "attachment; filename=\"transactions_" + today_iso() + ".csv\"");
  // Each transaction line is a record of its own that repeats the entry's fields. Quotes inside a
  // field are doubled, and an empty memo leaves nothing after the last comma.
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

// Long journals go out a run of entries at a time: across the runs' seams no
// line is lost or repeated, whatever order the entries were posted in.
TEST_F(ExportApiTest, ALongJournalStreamsEveryLineOnceInOrder) {
  const std::int64_t checking = account_id("1000");
  const std::int64_t fees = account_id("6300");
  // (date, id) -> the entry's two records
  std::map<std::pair<std::string, std::int64_t>, std::string> expected;
  get_db([&](SQLite::Database& db) {
    SQLite::Statement entry(db, "INSERT INTO transactions (date, description) VALUES (?, ?)");
    SQLite::Statement line(db, "INSERT INTO transaction_lines (transaction_id, account_id, debit, credit) "
                               "VALUES (?, ?, ?, ?)");
    for (int i = 0; i < 5200; ++i) {
      char date[40];
      // Scatters the dates so that ids do not follow them: i = 0, 1, 2 give 2019-01-01, 2019-08-14
      // and 2019-03-27. Only 84 different dates come out, so about 62 entries share each one and
      // the id has to settle their order.
      std::snprintf(date, sizeof date, "2019-%02d-%02d", 1 + (i * 7) % 12, 1 + (i * 13) % 28);
      const std::string description = "Bulk " + std::to_string(i);
      entry.reset();
      entry.bind(1, date);
      entry.bind(2, description);
      entry.exec();
      const std::int64_t id = db.getLastInsertRowid();
      if (i % 1000 == 999) continue;  // an entry without lines writes nothing
      for (const auto& [account, debit, credit] : {std::tuple{fees, 1234, 0}, std::tuple{checking, 0, 1234}}) {
        line.reset();
        line.bind(1, id);
        line.bind(2, account);
        // Amounts are stored in cents: 1234 here is 12.34 in the export.
        line.bind(3, debit);
        line.bind(4, credit);
        line.exec();
      }
      // The map sorts by date and then id, the order the export must have, whatever the order of
      // insertion.
      expected[{date, id}] = std::string(date) + "," + description + ",,,6300,Bank Fees,expense,12.34,0.0,\r\n" +
                             date + "," + description + ",,,1000,Checking Account,asset,0.0,12.34,\r\n";
    }
  });
  std::string whole = "Date,Description,Reference,Segment,Account Code,Account Name,Account Type,Debit,Credit,Memo\r\n";
  std::string march = whole;
  for (const auto& [key, records] : expected) {
    whole += records;
    // ISO dates compare correctly as plain strings, and both bounds are inclusive.
    if (key.first >= "2019-03-05" && key.first <= "2019-09-20") march += records;
  }
  const Reply reply = client->get("/api/export/transactions?start=2019-01-01&end=2019-12-31");
  ASSERT_EQ(reply.status, 200);
  EXPECT_EQ(reply.header("transfer-encoding"), "chunked");
  // Compared as a bool, because EXPECT_EQ would print both very long texts on a mismatch.
  EXPECT_TRUE(reply.body == whole) << "the export differs from the journal in order";
  EXPECT_TRUE(client->get("/api/export/transactions?start=2019-03-05&end=2019-09-20").body == march)
      << "a range crossing several runs";
}

TEST_F(ExportApiTest, ChartHoldsOnlyActiveAccounts) {
  ASSERT_EQ(client->post("/api/accounts", {{"code", "6950"}, {"name", "Retired One"}, {"type", "expense"}}).status,
            200);
  // Deleting the account must take it out of the chart, while the accounts still in use stay.
  ASSERT_EQ(client->del("/api/accounts/" + std::to_string(account_id("6950"))).status, 200);
  const Reply reply = client->get("/api/export/chart-of-accounts");
  ASSERT_EQ(reply.status, 200);
  EXPECT_EQ(reply.header("content-disposition"), "attachment; filename=\"chart_of_accounts.csv\"");
  EXPECT_EQ(reply.body.rfind("Code,Name,Type,Description\r\n1000,Checking Account,asset,", 0), 0u) << reply.body;
  EXPECT_EQ(reply.body.find("Retired One"), std::string::npos);
  // The leading line break pins the code to the start of a record.
  EXPECT_NE(reply.body.find("\r\n6300,Bank Fees,expense,"), std::string::npos);
}

}  // namespace
}  // namespace quilby::test
