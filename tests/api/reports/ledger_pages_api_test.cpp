/*
 * Checks the ledger reports over HTTP (equity, trial balance, daily balance, depreciation and the
 * audit log), both as JSON and as rendered HTML. The suite books one small set of entries once,
 * and the cases compare the replies with figures worked out from it by hand. Account ids come from
 * the server, so requests are built through a shared map from account code to id. Some cases add
 * data of their own, dated or named so that it stays out of the figures other cases expect; a new
 * case has to keep to that.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "open_company_suite.h"
#include "test_app.h"

namespace quilby::test {
namespace {

// One company whose books hold, worked by hand:
// 2023-01-01 Retained Earnings 300.00 into Savings; 2023-06-01 an owner's contribution of 1,000.00;
// 2024-03-01 a contribution of 5,000.00; 2024-04-10 rent 2,000.00 and utilities 800.00 (profit 1,200.00);
// 2025-01-15 an owner's draw of 8,000.00 (the bank goes to -800.00); 2025-02-01 rent 1,000.00;
// 2025-03-03 a deposit of 100.00 and a transfer of 100.00 to Savings; 2025-06-01 a card charge of 40.00.
class LedgerPagesApiTest : public OpenCompanySuite<LedgerPagesApiTest> {
 protected:
  // Runs once for the suite, so the cases share one set of books. The company has to be open
  // before its accounts can be read, and codes has to be filled before the first entry(), which
  // looks both accounts up in it.
  static void SetUpTestSuite() {
    open_company("Ledger Pages", "password-pages");
    for (const Json& a : client->get("/api/accounts").json()) codes[a["code"].get<std::string>()] = a["id"];
    entry("2023-01-01", "1010", "3200", 300);
    entry("2023-06-01", "1000", "3000", 1000);
    entry("2024-03-01", "1000", "3000", 5000);
    entry("2024-04-10", "1000", "4000", 2000);
    // With this payment the bank ends 2024 at 1,000 + 5,000 + 2,000 - 800 = 7,200.00, the opening
    // balance the 2025 daily balance case relies on.
    entry("2024-04-10", "6010", "1000", 800);
    entry("2025-01-15", "3100", "1000", 8000);
    entry("2025-02-01", "1000", "4000", 1000);
    // This deposit and the transfer after it have to stay equal and on one day: the daily balance
    // case needs a day with entries but no net change.
    entry("2025-03-03", "1000", "4000", 100);
    entry("2025-03-03", "1010", "1000", 100);
    entry("2025-06-01", "6030", "2100", 40);
  }

  // Posts a balanced entry: the first code is debited and the second credited with the same
  // amount. An unknown code makes codes.at throw. A failed ASSERT returns from this helper alone,
  // so the set-up goes on to its next entry.
  static void entry(const std::string& date, const std::string& debit, const std::string& credit, double amount) {
    const Json body = {{"date", date}, {"description", "Entry " + debit + "/" + credit},
                       {"lines", Json::array({{{"account_id", codes.at(debit)}, {"debit", amount}},
                                              {{"account_id", codes.at(credit)}, {"credit", amount}}})}};
    const Reply reply = client->post("/api/transactions", body);
    ASSERT_EQ(reply.status, 200) << reply.body;
  }

  // Takes the path after /api/reports/, query included. The check is an EXPECT because ASSERT
  // needs a function returning void; a refused request is recorded as a failure and its body still
  // goes to the caller.
  static Json report(const std::string& path) {
    const Reply reply = client->get("/api/reports/" + path);
    EXPECT_EQ(reply.status, 200) << path << ": " << reply.body;
    return reply.json();
  }

  // Keys the rows by account code, so a case need not know their order. If a code came twice, the
  // later row would win. Read only codes that must be there and test for absence with contains(),
  // since operator[] on a const Json requires the key to exist.
  static Json by_code(const Json& list) {
    Json out = Json::object();
    for (const Json& item : list) out[item["code"].get<std::string>()] = item;
    return out;
  }

  // Account code to server id, filled once by the set-up. Accounts a case creates later are not in
  // it.
  static inline std::map<std::string, std::int64_t> codes;
};

TEST_F(LedgerPagesApiTest, EquityTakesTheContributionAndTheProfit) {
  const Json page = report("equity?start=2024-01-01&end=2024-12-31");
  const Json sections = by_code(page["sections"]);
  // Comparing the whole object also fails on a missing or additional field, and ties each amount
  // to its formatted text.
  EXPECT_EQ(sections["3000"], Json::parse(R"({"code":"3000","name":"Owner's Equity","begin":1000.0,"begin_text":"1,000.00",
      "credits":5000.0,"credits_text":"5,000.00","debits":0.0,"debits_text":"0.00","end":6000.0,"end_text":"6,000.00"})"))
      << page.dump(2);
  EXPECT_EQ(sections["3200"]["begin"], 300.0);
  EXPECT_EQ(page["net_income"], 1200.0);
  // 1,000.00 of owner's equity plus 300.00 of retained earnings; the 2024 profit joins only the
  // end total.
  EXPECT_EQ(page["total_begin"], 1300.0);
  EXPECT_EQ(page["total_end"], 1300.0 + 5000.0 + 1200.0);

  // Without a closing entry last year's profit is in no account's beginning;
  // the draw of the next year shows as debits.
  const Json next = report("equity?start=2025-01-01&end=2025-12-31");
  EXPECT_EQ(by_code(next["sections"])["3100"]["debits"], 8000.0);
  // The 1,200.00 profit of 2024 is missing here on purpose: the total is 6,300.00, not the
  // 7,500.00 that 2024 ended with.
  EXPECT_EQ(next["total_begin"], 1300.0 + 5000.0);
  EXPECT_EQ(next["net_income"], 1100.0 - 40.0);
}

TEST_F(LedgerPagesApiTest, TrialBalanceBeforeTheFirstEntryAndAfterTheLast) {
  const Json empty = report("trial-balance?as_of=2022-12-31");
  EXPECT_EQ(empty["lines"], Json::array());
  EXPECT_EQ(empty["total_dr"], 0.0);
  EXPECT_EQ(empty["total_cr"], 0.0);
  EXPECT_EQ(empty["balanced"], true);

  const Json page = report("trial-balance?as_of=2025-12-31");
  EXPECT_EQ(page["balanced"], true) << page.dump(2);
  // Debits are 200 + 400 + 8,000 plus expenses of 800 and 40, credits 40 + 6,000 + 3,100 plus 300
  // of retained earnings: 9,440.00 on both sides.
  EXPECT_EQ(page["total_dr"], page["total_cr"]);
  const Json lines = by_code(page["lines"]);
  struct Expected {
    const char* code;
    double debit, credit;
  };
  // Each balance stands on one side with zero on the other. Savings is 300 + 100 = 400.00, and
  // account 4000 is 2,000 + 1,000 + 100 = 3,100.00.
  for (const Expected& e : {Expected{"1000", 200, 0}, Expected{"1010", 400, 0}, Expected{"2100", 0, 40},
                            Expected{"3000", 0, 6000}, Expected{"3100", 8000, 0}, Expected{"4000", 0, 3100}}) {
    EXPECT_EQ(lines[e.code]["debit"], e.debit) << e.code;
    EXPECT_EQ(lines[e.code]["credit"], e.credit) << e.code;
  }
  EXPECT_FALSE(lines.contains("1050")) << "an account without a balance is left out";
  EXPECT_EQ(lines["1000"]["account_id"], codes.at("1000"));
}

TEST_F(LedgerPagesApiTest, DailyBalanceHasARowOnlyForDaysThatMoved) {
  const std::string bank = std::to_string(codes.at("1000"));
  const Json page = report("daily-balance?account_id=" + bank + "&start=2025-01-01&end=2025-12-31");
  EXPECT_EQ(page["credit_normal"], false);
  EXPECT_EQ(page["opening"], 7200.0);
  // An ASSERT, because the checks below index both rows.
  ASSERT_EQ(page["rows"].size(), 2u) << "the deposit and transfer of 2025-03-03 cancel out: " << page["rows"].dump(2);
  EXPECT_EQ(page["rows"][0], Json::parse(R"({"date":"2025-01-15","entries":1,"money_in":0.0,"money_in_text":"0.00",
      "money_out":8000.0,"money_out_text":"8,000.00","change":-8000.0,"change_text":"-8,000.00",
      "balance":-800.0,"balance_text":"-800.00"})"));
  EXPECT_EQ(page["rows"][1]["date"], "2025-02-01");
  EXPECT_EQ(page["rows"][1]["balance"], 200.0);
  EXPECT_EQ(page["closing"], 200.0);
  // The figures come from the rows, not from the opening balance or the calendar: the high is
  // 200.00 although the year opened at 7,200.00, and negative_days is 1 although the account
  // stayed below zero until 2025-02-01.
  EXPECT_EQ(page["stats"], Json::parse(R"({"high_date":"2025-02-01","low_date":"2025-01-15","negative_days":1,
      "changes":2,"high":200.0,"high_text":"200.00","low":-800.0,"low_text":"-800.00"})"));

  // Reversed dates are swapped, so the page covers the same year.
  const Json swapped = report("daily-balance?account_id=" + bank + "&start=2024-12-31&end=2024-01-01");
  EXPECT_EQ(swapped["start"], "2024-01-01");
  EXPECT_EQ(swapped["end"], "2024-12-31");
  // One row for 2024-03-01 and one for 2024-04-10, where rent and utilities share a day.
  EXPECT_EQ(swapped["rows"].size(), 2u) << swapped["rows"].dump(2);
  EXPECT_EQ(swapped["closing"], 7200.0);
}

TEST_F(LedgerPagesApiTest, DailyBalanceOfACreditCardCountsChargesAsMoneyIn) {
  const Json page = report("daily-balance?account_id=" + std::to_string(codes.at("2100")) + "&start=2025-01-01&end=2025-12-31");
  EXPECT_EQ(page["credit_normal"], true);
  ASSERT_EQ(page["rows"].size(), 1u);
  EXPECT_EQ(page["rows"][0]["money_in"], 40.0);
  EXPECT_EQ(page["rows"][0]["money_out"], 0.0);
  EXPECT_EQ(page["rows"][0]["balance"], 40.0);
  EXPECT_EQ(page["stats"]["negative_days"], 0);
}

TEST_F(LedgerPagesApiTest, DailyBalanceAccountsAndRefusals) {
  // Code 1001 would sort between 1000 and 1010, so the order checked below shows that the account
  // is left out for its name.
  ASSERT_EQ(client->post("/api/accounts", {{"code", "1001"}, {"name", "-SPLIT-"}, {"type", "asset"}}).status, 200);
  const Json page = report("daily-balance?start=2025-01-01&end=2025-12-31");
  std::vector<std::string> order;
  for (const Json& a : page["accounts"]) order.push_back(a["code"]);
  // The slice below takes four elements, so a shorter list has to stop the case here.
  ASSERT_GE(order.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 4), (std::vector<std::string>{"1000", "1010", "1050", "1100"}))
      << "the placeholder is never pickable and the cash accounts lead";
  EXPECT_EQ(page["account"]["code"], "1000") << "the first pickable account without an account_id";

  // An unknown account is still answered with 200, which report() checks. Null account and stats,
  // empty rows and zero balances mark it, and credit_normal is absent rather than false.
  const Json missing = report("daily-balance?account_id=999999");
  EXPECT_TRUE(missing["account"].is_null());
  EXPECT_EQ(missing["rows"], Json::array());
  EXPECT_EQ(missing["opening"], 0.0);
  EXPECT_EQ(missing["closing"], 0.0);
  EXPECT_TRUE(missing["stats"].is_null());
  EXPECT_FALSE(missing.contains("credit_normal"));

  struct Refusal {
    std::string query, error;
  };
  // An empty start is refused like a malformed one; it does not count as a date left out.
  for (const Refusal& r : {Refusal{"start=2025-13-01", "Invalid start date — expected YYYY-MM-DD."},
                           Refusal{"start=2025-01-01&end=someday", "Invalid end date — expected YYYY-MM-DD."},
                           Refusal{"start=", "Invalid start date — expected YYYY-MM-DD."}}) {
    // The JSON route and the HTML page have to refuse alike, so each query goes to both.
    for (const std::string prefix : {"/api/reports/daily-balance?", "/reports/daily-balance?"}) {
      const Reply reply = client->get(prefix + r.query);
      EXPECT_EQ(reply.status, 400) << prefix << r.query;
      EXPECT_NE(reply.body.find(r.error), std::string::npos) << prefix << r.query << ": " << reply.body;
    }
  }
  // Blanks around a date are trimmed.
  EXPECT_EQ(report("daily-balance?start=%202025-02-01%20&end=2025-02-01")["rows"].size(), 1u);
}

TEST_F(LedgerPagesApiTest, DepreciationReportGroupsByPropertyAndShowsPostings) {
  for (const char* name : {"Elm", "Fir"}) ASSERT_EQ(client->post("/api/properties", {{"name", name}}).status, 200);
  // Sent out of order by tag and by date, so the grouping and sorting checked below cannot come
  // from the order of creation. The dates lie in 2028 and 2029, clear of the windows the other
  // cases add up.
  for (const auto& [tag, description, cost, placed] :
       {std::tuple{"Fir", "Fence", "1500", "2028-03-10"}, std::tuple{"Elm", "Stove", "1000.01", "2029-02-01"},
        std::tuple{"Elm", "Fridge", "1000.01", "2028-07-01"}}) {
    const Reply item = client->post("/api/depreciation", {{"property_tag", tag}, {"description", description},
                                                          {"kind", "appliance"}, {"cost", cost}, {"land", "0"},
                                                          {"placed_on", placed}});
    ASSERT_EQ(item.status, 200) << item.body;
  }
  const Json before = report("depreciation?year=2029");
  EXPECT_EQ(before["year"], 2029);
  std::vector<std::string> keys;
  for (const auto& [tag, items] : before["by_property"].items()) keys.push_back(tag);
  EXPECT_EQ(keys, (std::vector<std::string>{"Elm", "Fir"}));
  ASSERT_EQ(before["by_property"]["Elm"].size(), 2u);
  EXPECT_EQ(before["by_property"]["Elm"][0]["description"], "Fridge") << "ordered by date placed in service";
  // Appliances: 5 years, half-year convention: 1,000.01 gives 200.00 in its second year, 100.00 in its first.
  const Json& fridge = before["by_property"]["Elm"][0];
  EXPECT_EQ(fridge["year_amount"], 200.0);
  EXPECT_EQ(fridge["prior"], 100.0);
  EXPECT_EQ(fridge["kind_label"], "Appliance, carpet or furniture");
  // The fridge's 200.00 plus the stove's first half year of 100.00.
  EXPECT_EQ(before["prop_totals"]["Elm"], 300.0);
  // Elm's 300.00 plus the fence's second year, 1,500 / 5 = 300.00.
  EXPECT_EQ(before["totals"]["year"], 600.0);
  EXPECT_EQ(before["totals"]["basis"], 3500.02);
  EXPECT_EQ(before["postings"], Json::object());

  // The page is read before posting, so the change of wording can be put down to the post below.
  const std::string unposted = client->get("/reports/depreciation?year=2029").body;
  EXPECT_NE(unposted.find("Not yet posted for 2029."), std::string::npos);
  EXPECT_EQ(unposted.find("Posted to the books"), std::string::npos);
  ASSERT_EQ(client->post("/api/depreciation/post", {{"year", 2029}}).status, 200);
  const Json after = report("depreciation?year=2029");
  EXPECT_EQ(after["postings"]["Elm"]["year"], 2029) << after["postings"].dump(2);
  EXPECT_TRUE(after["postings"].contains("Fir"));
  // Posting 2029 must not mark 2028 as posted, although two of the items were already in service
  // then.
  EXPECT_EQ(report("depreciation?year=2028")["postings"], Json::object());
  // A year that is not a number falls back to the default. Comparing two replies avoids naming
  // that default here.
  EXPECT_EQ(report("depreciation?year=soon")["year"], report("depreciation")["year"]);

  const Reply printed = client->get("/reports/depreciation?year=2029");
  ASSERT_EQ(printed.status, 200);
  for (const char* text : {"Post 2029 to the books", "Posted to the books for 2029.", "Fridge", "300.00", "half-year convention"}) {
    EXPECT_NE(printed.body.find(text), std::string::npos) << text;
  }
}

TEST_F(LedgerPagesApiTest, PagesRenderTheirFigures) {
  struct Page {
    std::string path;
    std::vector<std::string> texts;
    // Texts that must not appear; the default lets a row leave the list out.
    std::vector<std::string> absent = {};
  };
  // The equity page's 7,500.00 is 1,300 + 5,000 + 1,200. The depreciation row asks for 2027, a
  // year no case posts, so it holds whether or not the depreciation case has run.
  const Page pages[] = {
      {"/reports/equity?start=2024-01-01&end=2024-12-31", {"5,000.00", "1,200.00", "7,500.00"}},
      {"/reports/trial-balance?as_of=2025-12-31", {"8,000.00", "Balanced: debits equal credits.", "account=" + std::to_string(codes.at("1000"))}},
      {"/reports/daily-balance?account_id=" + std::to_string(codes.at("1000")) + "&start=2025-01-01&end=2025-12-31",
       {"data-date=\"2025-01-15\"", "-800.00", "7,200.00", "balance-chart.js"}},
      {"/reports/audit-log", {"audit-log-viewer.js"}},
      {"/reports/daily-balance?account_id=999999", {"There is no account to show."}, {"Opening balance", "Highest"}},
      {"/reports/daily-balance?account_id=" + std::to_string(codes.at("1050")), {"did not move"}, {"Highest"}},
      {"/reports/depreciation?year=2027", {"Not yet posted for 2027."}, {"Posted to the books"}},
  };
  for (const Page& page : pages) {
    const Reply reply = client->get(page.path);
    ASSERT_EQ(reply.status, 200) << page.path;
    for (const std::string& text : page.texts) {
      EXPECT_NE(reply.body.find(text), std::string::npos) << page.path << ": " << text << "\n" << reply.body;
    }
    for (const std::string& text : page.absent) EXPECT_EQ(reply.body.find(text), std::string::npos) << page.path << ": " << text;
  }
}

TEST_F(LedgerPagesApiTest, AuditLogFiltersAndPages) {
  const Json all = client->get("/api/audit-log?limit=1000").json();
  const Json transactions = client->get("/api/audit-log?limit=1000&entity=transaction").json();
  // The set-up alone booked ten transactions.
  ASSERT_GE(transactions.size(), 10u);
  for (const Json& row : transactions) EXPECT_EQ(row["entity"], "transaction");
  const Json second = client->get("/api/audit-log?limit=2&offset=1").json();
  ASSERT_EQ(second.size(), 2u);
  // An offset of 1 skips one row, so the second page starts at the full list's second row. Nothing
  // is written between the two requests, or the rows would shift.
  EXPECT_EQ(second[0]["id"], all[1]["id"]);
  EXPECT_EQ(client->get("/api/audit-log?start=2000-01-01&end=2000-12-31").json(), Json::array());
  const Json entities = client->get("/api/audit-log/entities").json();
  EXPECT_NE(std::find(entities.begin(), entities.end(), "transaction"), entities.end()) << entities.dump();

  const Reply bad_offset = client->get("/api/audit-log?offset=-1");
  EXPECT_EQ(bad_offset.status, 400);
  EXPECT_EQ(bad_offset.json()["error"], "offset must be a whole number, 0 or more.");
  const Reply bad_date = client->get("/api/audit-log?start=2025-13-01");
  EXPECT_EQ(bad_date.status, 400);
  EXPECT_EQ(bad_date.json()["error"], "Invalid start date — expected YYYY-MM-DD.");
}

}  // namespace
}  // namespace quilby::test
