/*
 * Checks the printable check page and the cash diagnostics page as HTML text. The set-up creates
 * two payments from checking, one through a bill and one as a plain transaction, and keeps their
 * transaction ids, because the check page is addressed by transaction. Most cases then fetch a
 * page and look for fragments in it. The account codes and both ids are shared by all cases, so
 * the case that renumbers checking has to restore it before going on.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <string>

#include "open_company_suite.h"
#include "test_app.h"

namespace quilby::test {
namespace {

// One company with a bill of 450.00 paid from checking and a hand-written
// check of 120.00 for repairs.
class CheckPagesApiTest : public OpenCompanySuite<CheckPagesApiTest> {
 protected:
  // Runs in dependency order: the vendor's id goes into the bill, the bill is posted and then
  // paid, and only afterwards is it read back.
  static void SetUpTestSuite() {
    open_company("Check Test", "password-checks");
    for (const Json& a : client->get("/api/accounts").json()) codes[a["code"].get<std::string>()] = a["id"];
    const Reply vendor = client->post("/api/payees", {{"name", "Harbor Insurance"}, {"role", "vendor"}});
    // Json::array states outright that a bill with one line still sends a list, a case where
    // nested braces alone are easy to misread.
    const Reply bill = client->post("/api/bills", {{"vendor_id", vendor.json()["id"]}, {"bill_date", "2026-01-05"},
                                                   {"lines", Json::array({{{"description", "Cover"},
                                                                           {"expense_account_id", codes.at("6020")},
                                                                           {"amount", 450}}})}});
    ASSERT_EQ(bill.status, 200) << bill.body;
    const std::string path = "/api/bills/" + std::to_string(bill.json()["id"].get<std::int64_t>());
    ASSERT_EQ(client->post(path + "/post").status, 200);
    const Reply paid = client->post(path + "/payments", {{"paid_date", "2026-01-20"}, {"amount", 450},
                                                         {"bank_account_id", codes.at("1000")}, {"memo", "2001"}});
    ASSERT_EQ(paid.status, 200) << paid.body;
    // The transaction id is taken from the bill's payment list, since the check page needs the
    // ledger transaction and not the bill.
    payment_txn = client->get(path).json()["payments"][0]["txn_id"].get<std::int64_t>();
    // No payee is sent, so the name on the printed check can only come from the description. The
    // 120 is debited to 6070 and credited to checking, and the debited account supplies the
    // category line.
    const Reply check = client->post("/api/transactions",
                                     {{"date", "2026-02-03"}, {"description", "Dock Repairs \u2014 pilings"}, {"reference", "1043"},
                                      {"lines", Json::array({{{"account_id", codes.at("6070")}, {"debit", 120}, {"credit", 0}},
                                                             {{"account_id", codes.at("1000")}, {"debit", 0}, {"credit", 120}}})}});
    ASSERT_EQ(check.status, 200) << check.body;
    check_txn = check.json()["id"].get<std::int64_t>();
  }

  // The query must bring its own question mark.
  static Reply check_page(std::int64_t txn, const std::string& query = "") {
    return client->get("/check/" + std::to_string(txn) + "/print" + query);
  }

  static inline std::map<std::string, std::int64_t> codes;
  static inline std::int64_t payment_txn = 0, check_txn = 0;
};

// The same 450 has to appear in words, in figures with leading asterisks and under a date in
// month/day/year order. The angle brackets around the vendor's name require it to be the whole
// text of an element.
TEST_F(CheckPagesApiTest, ABillPaymentPrintsAsACheckForThePayment) {
  const Reply page = check_page(payment_txn);
  ASSERT_EQ(page.status, 200) << page.body;
  EXPECT_NE(page.header("content-type").find("text/html"), std::string::npos);
  for (const char* shown : {"Four hundred fifty and 00/100", "$**450.00", "01/20/2026", "Check Test", ">Harbor Insurance<"}) {
    EXPECT_NE(page.body.find(shown), std::string::npos) << shown << "\n" << page.body;
  }
  // The complete cell is searched for because the bare word also occurs in the vendor's name and
  // would be found on any such page.
  EXPECT_EQ(page.body.find("<td>Insurance</td>"), std::string::npos) << "a bill payment has no category lines";
}

TEST_F(CheckPagesApiTest, AHandWrittenCheckShowsItsPayeeNumberAndCategory) {
  const Reply page = check_page(check_txn);
  ASSERT_EQ(page.status, 200) << page.body;
  // The two halves of the description are looked for separately, so the dash between them need not
  // be printed. The ampersand in the account name must arrive escaped.
  for (const char* shown : {"One hundred twenty and 00/100", "Dock Repairs", "pilings", "1043", "02/03/2026",
                            "<td>Meals &amp; Entertainment</td><td class=\"num\">120.00</td>"}) {
    EXPECT_NE(page.body.find(shown), std::string::npos) << shown << "\n" << page.body;
  }
}

// The offsets end up in the page's style, so only numbers may get through. 0.12345 is cut to
// 0.123, while text, a value too large for a double and a number with trailing characters all
// become 0.0. Each offset is judged alone: a bad dy leaves dx=+0.25 in force, and the page is
// still served.
TEST_F(CheckPagesApiTest, OffsetsAreReadAsNumbersToThreeDecimals) {
  const std::pair<std::string, std::string> cases[] = {
      {"?dx=0.12345&dy=-0.05", "--dx: 0.123in; --dy: -0.05in;"},
      {"?dx=abc&dy=1e400", "--dx: 0.0in; --dy: 0.0in;"},
      {"?dx=+0.25&dy=0.1x", "--dx: 0.25in; --dy: 0.0in;"},
      {"", "--dx: 0.0in; --dy: 0.0in;"},
  };
  for (const auto& [query, css] : cases) {
    const Reply page = check_page(check_txn, query);
    ASSERT_EQ(page.status, 200) << query;
    // Only the first 1200 characters are printed on failure, to keep the message readable.
    EXPECT_NE(page.body.find(css), std::string::npos) << query << "\n" << page.body.substr(0, 1200);
  }
}

TEST_F(CheckPagesApiTest, MissingThingsAnswerPlainText404s) {
  // An unused number and two ids that are not numbers get the same answer, so a malformed id is
  // treated as a missing transaction.
  for (const std::string& id : {std::to_string(check_txn + 1000), std::string("12x"), std::string("-")}) {
    const Reply missing = client->get("/check/" + id + "/print");
    EXPECT_EQ(missing.status, 404) << id;
    EXPECT_EQ(missing.body, "Transaction not found") << id;
    EXPECT_NE(missing.header("content-type").find("text/plain"), std::string::npos) << id;
  }

  const std::string account = "/api/accounts/" + std::to_string(codes.at("1000"));
  // Renumbering checking is enough to make the diagnostics page lose it, as it looks for code
  // 1000. The account keeps its id, so the shared map stays right.
  ASSERT_EQ(client->put(account, {{"code", "1001"}, {"name", "Checking Account"}, {"type", "asset"}}).status, 200);
  const Reply no_bank = client->get("/diagnose");
  // The code is restored before the saved reply is examined, so a failed expectation below cannot
  // leave the company without account 1000.
  ASSERT_EQ(client->put(account, {{"code", "1000"}, {"name", "Checking Account"}, {"type", "asset"}}).status, 200);
  EXPECT_EQ(no_bank.status, 404);
  EXPECT_EQ(no_bank.body, "Could not find account 1000 (Checking Account) in the active company. Add or rename it first.");
  EXPECT_NE(no_bank.header("content-type").find("text/plain"), std::string::npos);
}

TEST_F(CheckPagesApiTest, DiagnosticsPageShowsTheYearAndLinksTheMovements) {
  // the page covers the current year, so the owner puts money in today
  char today[11];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Uses local time, so the entry falls on the day and in the year that the machine's own calendar
  // shows.
  localtime_r(&now, &local);
  std::strftime(today, sizeof today, "%Y-%m-%d", &local);
  const Reply put_in = client->post("/api/transactions",
                                    {{"date", today}, {"description", "Owner top-up"},
                                     {"lines", Json::array({{{"account_id", codes.at("1000")}, {"debit", 300}, {"credit", 0}},
                                                            {{"account_id", codes.at("3000")}, {"debit", 0}, {"credit", 300}}})}});
  ASSERT_EQ(put_in.status, 200) << put_in.body;

  const Reply page = client->get("/diagnose");
  ASSERT_EQ(page.status, 200) << page.body;
  // The link narrows the journal to this one day and to checking. Its ampersands are written as
  // entities because the address is searched for in HTML source, and the apostrophe in the equity
  // account's name is escaped for the same reason.
  const std::string journal =
      "/#/journal?start=" + std::string(today) + "&amp;end=" + today + "&amp;account=" + std::to_string(codes.at("1000"));
  for (const std::string& shown : {std::string("Cash diagnostics — 1000 Checking Account"),
                                   std::string("Equity (draws, contributions)"), std::string("3000 - Owner&apos;s Equity"),
                                   std::string("data-figure=\"change\">300.00<"), std::string("Owner top-up"), journal}) {
    EXPECT_NE(page.body.find(shown), std::string::npos) << shown << "\n" << page.body;
  }
}

}  // namespace
}  // namespace quilby::test
