/*
 * Checks the year-over-year comparison and the year-end review, as JSON and as printed pages, by
 * sending requests to the application and reading its replies. The suite setup fills one company
 * through the same API, and the tests share that company and a static map from account code to id.
 * The invoice is dated in one year and paid in the next, so the two bases must place its income in
 * different years. One test posts the 2025 depreciation and another switches the date format for a
 * moment, so what a test expects of the shared books must hold whatever ran before it.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "open_company_suite.h"
#include "test_app.h"

namespace quilby::test {
namespace {

// One company: Maple and Oak; an invoice for Maple of 1,000.00 dated
// 2024-12-28 and paid 2025-01-03; in 2025 an untagged 40.00 of bank fees, a
// 2,600.00 repair at Oak and a building at Maple whose depreciation is not
// posted; 2023 holds one Oak entry on a stored line and both properties' days.
class ReviewApiTest : public OpenCompanySuite<ReviewApiTest> {
 protected:
  // GoogleTest calls this once before the suite's first test, so what is created here stays in
  // place for the tests that follow.
  static void SetUpTestSuite() {
    open_company("Review Test", "password-review");
    for (const char* name : {"Maple", "Oak"}) ASSERT_EQ(client->post("/api/properties", {{"name", name}}).status, 200);
    ASSERT_EQ(client->post("/api/accounts", {{"code", "6400"}, {"name", "Repairs"}, {"type", "expense"}}).status, 200);
    // Runs after 6400 is created, so that the new account is in the map too. It must also come
    // before the invoice and the entries, which look accounts up with at(), and that throws for a
    // code the map lacks.
    for (const Json& a : client->get("/api/accounts").json()) codes[a["code"].get<std::string>()] = a["id"];
    // The 2023 entry is booked to 6020, so its Schedule E line is set here to keep that year free
    // of findings. Account 6400 is created without a line, and the 2025 review is expected to
    // report a line that is not set.
    ASSERT_EQ(client->put("/api/accounts/" + std::to_string(codes.at("6020")),
                          {{"code", "6020"}, {"name", "Insurance"}, {"type", "expense"}, {"schedule_e_line", "insurance"}})
                  .status,
              200);
    make_invoice();
    entry("2025-02-01", "", "6300", 40);
    entry("2025-03-01", "Oak", "6400", 2600);
    entry("2023-05-01", "Oak", "6020", 500);
    for (const char* name : {"Maple", "Oak"}) {
      // With days recorded for both properties, 2023 can come out with no findings. No days are
      // entered for 2025, which gives that year its "Days not recorded".
      ASSERT_EQ(client->post("/api/property-days", {{"property_tag", name}, {"year", 2023}, {"fair_days", 365},
                                                    {"personal_days", 0}}).status, 200);
    }
    // Residential buildings are written off over 27.5 years, so 27,500 with no land gives 1,000.00
    // for a full year. Placing it in service in January 2024 makes 2025 such a full year, and that
    // is the amount the review must name.
    ASSERT_EQ(client->post("/api/depreciation", {{"property_tag", "Maple"}, {"description", "House"},
                                                 {"kind", "residential_building"}, {"cost", "27500"}, {"land", "0"},
                                                 {"placed_on", "2024-01-15"}}).status, 200);
  }

  // Debits the given account and credits 1000 with the same amount, so the entry balances. An
  // empty tag leaves it without a property, and the description "Entry " plus the code is what the
  // tests search for later.
  static void entry(const std::string& date, const std::string& tag, const std::string& code, double amount) {
    const Json body = {{"date", date}, {"description", "Entry " + code}, {"property_tag", tag},
                       {"lines", Json::array({{{"account_id", codes.at(code)}, {"debit", amount}, {"credit", 0}},
                                              {{"account_id", codes.at("1000")}, {"debit", 0}, {"credit", amount}}})}};
    const Reply reply = client->post("/api/transactions", body);
    ASSERT_EQ(reply.status, 200) << reply.body;
  }

  // Creates the invoice, finalizes it and then records the payment. On the accrual basis the
  // 1,000.00 belongs to 2024, on the cash basis to 2025.
  static void make_invoice() {
    const Reply customer = client->post("/api/payees", {{"name", "Tenant"}, {"role", "customer"}});
    const Json body = {{"customer_id", customer.json()["id"]}, {"invoice_date", "2024-12-28"}, {"terms", "Net 30"},
                       {"property_tag", "Maple"},
                       {"lines", Json::array({{{"description", "Rent"}, {"qty", 1}, {"rate", 1000},
                                               {"income_account_id", codes.at("4000")}}})}};
    const Reply created = client->post("/api/invoices", body);
    ASSERT_EQ(created.status, 200) << created.body;
    const std::string path = "/api/invoices/" + std::to_string(created.json()["id"].get<std::int64_t>());
    ASSERT_EQ(client->post(path + "/finalize").status, 200);
    const Reply paid = client->post(path + "/payments", {{"paid_date", "2025-01-03"}, {"amount", 1000},
                                                        {"bank_account_id", codes.at("1000")}});
    ASSERT_EQ(paid.status, 200) << paid.body;
  }

  // Uses EXPECT because ASSERT can't be used in a function that returns a value. After a wrong
  // status the test is marked failed but runs on with whatever the body held.
  static Json get_json(const std::string& path) {
    const Reply reply = client->get(path);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json();
  }

  // Keeps the order of the findings, so comparing the result checks their order as well as which
  // ones are there.
  static std::vector<std::string> kinds(const Json& review) {
    std::vector<std::string> out;
    for (const Json& f : review["findings"]) out.push_back(f["kind"]);
    return out;
  }

  static inline std::map<std::string, std::int64_t> codes;
};

TEST_F(ReviewApiTest, TheComparisonReadsEitherBasis) {
  struct Case {
    std::string query;
    std::string basis;
    Json maple_rents;  // now, prior
  };
  // The first case leaves out prior and basis, and expects the year before and cash. The last
  // shows that the basis is matched by exact case: "Accrual" is not an error here but falls back
  // to cash.
  const Case cases[] = {
      {"?year=2025", "cash", {1000.0, 0.0}},
      {"?year=2025&prior=2024&basis=accrual", "accrual", {0.0, 1000.0}},
      {"?year=2025&basis=Accrual", "cash", {1000.0, 0.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const Json page = get_json("/api/reports/year-over-year" + c.query);
    EXPECT_EQ(page["basis"], c.basis);
    EXPECT_EQ(page["prior"], 2024);
    ASSERT_EQ(page["blocks"][0]["property"], "Maple");
    const Json& rents = page["blocks"][0]["rows"][0];
    EXPECT_EQ(rents["key"], "rents_received");
    // Compares both years at once as a two-element array: on the accrual basis the rents are 0.0
    // now and 1,000.0 prior, on cash the reverse.
    EXPECT_EQ(Json({rents["now"], rents["prior"]}), c.maple_rents);
  }
  const Json cash = get_json("/api/reports/year-over-year?year=2025");
  EXPECT_EQ(cash["blocks"][0]["notes"][0], "Income received is new in 2025 at 1,000.00.");
  EXPECT_EQ(cash["overall"]["property"], "All properties");
}

TEST_F(ReviewApiTest, YearsThatAreNotWholeNumbersFallBack) {
  const Json defaults = get_json("/api/reports/year-over-year");
  const Json garbage = get_json("/api/reports/year-over-year?year=20x5&prior=last");
  // "20x5" must not be read as 20. It gives the same year as a request without one, so the test
  // compares two replies and needs no fixed year.
  EXPECT_EQ(garbage["year"], defaults["year"]);
  // The prior year falls back to one less than the year in use, here itself a fallback. Below, 2.5
  // is not cut down to 2 but gives 2025 - 1 = 2024.
  EXPECT_EQ(garbage["prior"], defaults["year"].get<int>() - 1);
  EXPECT_EQ(get_json("/api/reports/year-over-year?year=2025&prior=2.5")["prior"], 2024);
  EXPECT_EQ(get_json("/api/reports/year-end-review?year=nineteen")["year"], defaults["year"]);
}

TEST_F(ReviewApiTest, TheReviewLeadsToTheJournalAndThePosting) {
  const Json review = get_json("/api/reports/year-end-review?year=2025");
  // The later checks pick findings by position, 0 for the untagged expense and 2 for the
  // depreciation, so they rest on this order.
  EXPECT_EQ(kinds(review), (std::vector<std::string>{"No property", "Repair or improvement?", "Depreciation not posted",
                                                     "Schedule E line not set", "Days not recorded"}));
  EXPECT_EQ(review["findings"][0]["what"], "1 expense entry totalling 40.00 carries no property");
  // the journal's filter behind the finding lists exactly that entry
  const Json listed = get_json("/api/transactions?start=2025-01-01&end=2025-12-31&untagged_expenses=1");
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["description"], "Entry 6300");
  // Without the filter there are three: the bank fees, the repair and the payment of the invoice.
  // The invoice itself is dated 2024. The count is taken before the depreciation is posted below.
  EXPECT_EQ(get_json("/api/transactions?start=2025-01-01&end=2025-12-31").size(), 3u);
  EXPECT_EQ(review["findings"][2]["what"],
            "1,000.00 of depreciation is calculated for Maple but has not been posted to the books for 2025");
  // The finding carries the year to post, the same value the posting request takes next.
  EXPECT_EQ(review["findings"][2]["post_year"], 2025);
  ASSERT_EQ(client->post("/api/depreciation/post", {{"year", 2025}}).status, 200);
  const Json after = get_json("/api/reports/year-end-review?year=2025");
  // Posting clears the depreciation finding and leaves the other four in their order.
  EXPECT_EQ(kinds(after), (std::vector<std::string>{"No property", "Repair or improvement?", "Schedule E line not set",
                                                    "Days not recorded"}));
}

TEST_F(ReviewApiTest, PagesPrintTheComparisonAndEveryStateOfTheReview) {
  // Asks for accrual because there the rent falls wholly in 2024, which produces the sentence
  // about nothing in 2025.
  const Reply comparison = client->get("/reports/year-over-year?year=2025&basis=accrual");
  ASSERT_EQ(comparison.status, 200);
  for (const char* text : {"2025 against 2024", "Income received was 1,000.00 in 2024 and nothing in 2025.",
                           "Big change", "All properties", "2,600.00"}) {
    EXPECT_NE(comparison.body.find(text), std::string::npos) << text;
  }
  // Three states of the page: a year with findings, a year with entries but nothing to report, and
  // a year with no entries. The links are matched as they stand in the HTML source, where & is
  // written &amp;.
  const struct {
    std::string year;
    std::vector<std::string> texts;
  } pages[] = {
      {"2025", {"Repair or improvement?", "2025-03-01 \u00b7 Entry 6400 \u00b7 Repairs \u00b7 2,600.00 \u00b7 Oak",
                "href=\"/#/journal?start=2025-01-01&amp;end=2025-12-31&amp;untagged_expenses=1\"",
                "href=\"/#/properties?year=2025&amp;property=Maple\""}},
      {"2023", {"No findings for 2023"}},
      {"2022", {"Nothing is dated in 2022"}},
  };
  for (const auto& page : pages) {
    const Reply reply = client->get("/reports/year-end-review?year=" + page.year);
    ASSERT_EQ(reply.status, 200);
    for (const std::string& text : page.texts) EXPECT_NE(reply.body.find(text), std::string::npos) << text;
  }
}

TEST_F(ReviewApiTest, ThePageShowsAFindingsDateInTheCompanyFormatAndTheJsonKeepsIso) {
  ASSERT_EQ(client->put("/api/company/profile", {{"date_format", "DD/MM/YYYY"}}).status, 200);
  const Reply page = client->get("/reports/year-end-review?year=2025");
  const Reply json = client->get("/api/reports/year-end-review?year=2025");
  // Puts the format back before either reply is checked, so a failing check can't leave the shared
  // company with another date format for the tests after it.
  ASSERT_EQ(client->put("/api/company/profile", {{"date_format", "YYYY-MM-DD"}}).status, 200);
  ASSERT_EQ(page.status, 200) << page.body;
  EXPECT_NE(page.body.find("01/03/2025 \u00b7 Entry 6400 \u00b7 Repairs"), std::string::npos) << page.body;
  // Searches for the date together with the entry's text, since links on the page carry ISO dates
  // of their own.
  EXPECT_EQ(page.body.find("2025-03-01 \u00b7 Entry 6400"), std::string::npos);
  ASSERT_EQ(json.status, 200) << json.body;
  const Json review = json.json();
  // Without this flag the loop would pass without checking anything if the finding were absent.
  bool found = false;
  for (const Json& finding : review["findings"]) {
    if (finding["kind"].get<std::string>() != "Repair or improvement?") continue;
    found = true;
    EXPECT_EQ(finding["date"].get<std::string>(), "2025-03-01");
    EXPECT_TRUE(finding["what"].get<std::string>().starts_with("2025-03-01 \u00b7 "));
  }
  EXPECT_TRUE(found) << json.body;
}

}  // namespace
}  // namespace quilby::test
