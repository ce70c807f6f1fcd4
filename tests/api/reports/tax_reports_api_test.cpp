/*
 * Checks the Schedule E and Form 8825 reports, as JSON and as pages, on the cash and the accrual
 * basis. The set-up enters one fixed set of books through the API, and the cases read reports from
 * it and compare them with figures worked by hand. No case adds bookkeeping entries, so the
 * amounts rest on the set-up alone, and changing one there moves expected totals in several cases.
 * Order matters in the set-up: accounts are read before the documents that name them, and an
 * invoice or bill is finalized or posted before it is paid.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "open_company_suite.h"
#include "test_app.h"

namespace quilby::test {
namespace {

// One company whose books hold, worked by hand:
// - Maple: an invoice of 200.00 (Sales) + 100.00 (Services) dated 2024-12-28,
//   paid 100.00 on 2024-12-30 and 200.00 on 2025-01-03; 2025 depreciation of 1,000.00.
// - Oak: a bill of 300.00 (Insurance) + 150.00 (HOA dues) dated 2025-02-01, paid
//   200.00 on 2025-03-01 and 250.00 on 2026-01-10; a loan payment with 50.00 of
//   interest; 40.00 of payroll taxes.
// - untagged: 25.00 of bank fees.
class TaxReportsApiTest : public OpenCompanySuite<TaxReportsApiTest> {
 protected:
  static void SetUpTestSuite() {
    open_company("Tax Test", "password-tax");
    for (const char* name : {"Maple", "Oak"}) ASSERT_EQ(client->post("/api/properties", {{"name", name}}).status, 200);
    // 6500 has to exist before the codes are read on the next line, since make_bill() looks it up
    // with id_of().
    ASSERT_EQ(client->post("/api/accounts", {{"code", "6500"}, {"name", "HOA dues"}, {"type", "expense"}}).status, 200);
    for (const Json& a : client->get("/api/accounts").json()) codes[a["code"].get<std::string>()] = a["id"];
    // A stored line wins over the name and is no guess.
    ASSERT_EQ(client->put("/api/accounts/" + std::to_string(id_of("6150")),
                          {{"code", "6150"}, {"name", "Mortgage Interest"}, {"type", "expense"},
                           {"schedule_e_line", "mortgage"}}).status, 200);
    // A failed ASSERT inside one of these helpers leaves only that helper; the set-up goes on and
    // the reports then differ, so start from the first failure.
    make_invoice();
    make_bill();
    make_depreciation_and_loan();
    // The empty tag is what puts this cost in the (Unassigned) column of the reports.
    entry("2025-05-01", "", {{"6300", 25, 0}, {"1000", 0, 25}});
    entry("2025-06-01", "Oak", {{"6100", 40, 0}, {"1000", 0, 40}});
    // Only Maple gets day counts. The checks on missing days need Oak to stay without.
    ASSERT_EQ(client->post("/api/property-days", {{"property_tag", "Maple"}, {"year", 2025}, {"fair_days", 365},
                                                  {"personal_days", 0}}).status, 200);
  }

  static std::int64_t id_of(const std::string& code) { return codes.at(code); }

  struct Line {
    std::string code;
    double debit, credit;
  };

  // Callers pass lines that balance, such as 25.00 debited to 6300 and credited to 1000.
  static std::int64_t entry(const std::string& date, const std::string& tag, std::initializer_list<Line> lines) {
    Json body = {{"date", date}, {"description", "Entry"}, {"property_tag", tag}, {"lines", Json::array()}};
    for (const Line& l : lines) body["lines"].push_back({{"account_id", id_of(l.code)}, {"debit", l.debit}, {"credit", l.credit}});
    const Reply reply = client->post("/api/transactions", body);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json().value("id", std::int64_t{0});
  }

  // Both income accounts count as rent. The payments fall on either side of the new year, which is
  // what separates the bases: cash puts 100.00 in 2024 and 200.00 in 2025, accrual puts all 300.00
  // in 2024.
  static void make_invoice() {
    const Reply customer = client->post("/api/payees", {{"name", "Tenant"}, {"role", "customer"}});
    const Json body = {{"customer_id", customer.json()["id"]}, {"invoice_date", "2024-12-28"}, {"terms", "Net 30"},
                       {"property_tag", "Maple"},
                       {"lines", Json::array({{{"description", "Rent"}, {"qty", 1}, {"rate", 200}, {"income_account_id", id_of("4000")}},
                                              {{"description", "Parking"}, {"qty", 1}, {"rate", 100}, {"income_account_id", id_of("4100")}}})}};
    const Reply created = client->post("/api/invoices", body);
    ASSERT_EQ(created.status, 200) << created.body;
    const std::string path = "/api/invoices/" + std::to_string(created.json()["id"].get<std::int64_t>());
    ASSERT_EQ(client->post(path + "/finalize").status, 200);
    for (const auto& [date, amount] : {std::pair{"2024-12-30", 100}, std::pair{"2025-01-03", 200}}) {
      const Reply paid = client->post(path + "/payments", {{"paid_date", date}, {"amount", amount}, {"bank_account_id", id_of("1000")}});
      ASSERT_EQ(paid.status, 200) << paid.body;
    }
  }

  // On the cash basis a part payment is spread over the lines in proportion. In 2025, 200.00 of
  // 450.00 gives 300.00 x 200 / 450 = 133.33 for insurance and 66.67 for dues; the 250.00 paid in
  // 2026 gives 166.67 and 83.33.
  static void make_bill() {
    const Reply vendor = client->post("/api/payees", {{"name", "Insurer"}, {"role", "vendor"}});
    const Json body = {{"vendor_id", vendor.json()["id"]}, {"bill_date", "2025-02-01"}, {"property_tag", "Oak"},
                       {"lines", Json::array({{{"description", "Cover"}, {"expense_account_id", id_of("6020")}, {"amount", 300}},
                                              {{"description", "Dues"}, {"expense_account_id", id_of("6500")}, {"amount", 150}}})}};
    const Reply created = client->post("/api/bills", body);
    ASSERT_EQ(created.status, 200) << created.body;
    const std::string path = "/api/bills/" + std::to_string(created.json()["id"].get<std::int64_t>());
    ASSERT_EQ(client->post(path + "/post").status, 200);
    for (const auto& [date, amount] : {std::pair{"2025-03-01", 200}, std::pair{"2026-01-10", 250}}) {
      const Reply paid = client->post(path + "/payments", {{"paid_date", date}, {"amount", amount}, {"bank_account_id", id_of("1000")}});
      ASSERT_EQ(paid.status, 200) << paid.body;
    }
  }

  static void make_depreciation_and_loan() {
    // 27,500.00 with no land, over the 27.5 years of a residential building, is 1,000.00 a year.
    // Placed in 2020, the house has a full year in 2025.
    const Reply item = client->post("/api/depreciation", {{"property_tag", "Maple"}, {"description", "House"},
                                                          {"kind", "residential_building"}, {"cost", "27500"},
                                                          {"land", "0"}, {"placed_on", "2020-01-15"}});
    ASSERT_EQ(item.status, 200) << item.body;
    // Posted for 2025 alone, so the reports for 2024 and 2026 show no depreciation.
    ASSERT_EQ(client->post("/api/depreciation/post", {{"year", 2025}}).status, 200);
    const Reply loan = client->post("/api/loans", {{"property_tag", "Oak"}, {"lender", "Bank"}, {"opening", "10000"},
                                                   {"opening_on", "2025-01-01"}, {"rate_pct", 6}, {"payment", "500"},
                                                   {"escrow", 0}});
    ASSERT_EQ(loan.status, 200) << loan.body;
    // No split is sent, so the server takes 10,000.00 x 6 % / 12 = 50.00 as interest. The other
    // 450.00 is principal and appears in neither report.
    const Reply paid = client->post("/api/loans/" + std::to_string(loan.json()["id"].get<std::int64_t>()) + "/payments",
                                    {{"pay_date", "2025-02-01"}, {"bank_account_id", id_of("1000")}, {"total", 500}});
    ASSERT_EQ(paid.status, 200) << paid.body;
  }

  static Json report(const std::string& form, const std::string& query) {
    const Reply reply = client->get("/api/reports/" + form + query);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json();
  }

  static inline std::map<std::string, std::int64_t> codes;
};

// Must match the server's label word for word, as it is compared whole in guessed_accounts.
const char* const kOther = "Other (see uncategorized accounts)";

TEST_F(TaxReportsApiTest, ScheduleEOnBothBasesMatchesTheHandFigures) {
  struct Case {
    std::string query;
    Json columns, rents, lines, exp_by_prop, expense_total, net_total;
  };
  // First row: other is 66.67 dues + 40.00 payroll taxes + 25.00 bank fees = 131.67, and 133.33 +
  // 50.00 + 1,000.00 + 131.67 = 1,315.00 against 200.00 of rent leaves -1,115.00. On accrual the
  // bill counts in full and the rent belongs to 2024. The 2024 and 2026 rows have one column each,
  // since a property with nothing in the range gets none.
  const Case cases[] = {
      {"?start=2025-01-01&end=2025-12-31",  // cash is the default
       {"Maple", "Oak", "(Unassigned)"},
       {{"Maple", 200.0}, {"Oak", 0.0}, {"(Unassigned)", 0.0}},
       {{"insurance", 133.33}, {"mortgage", 50.0}, {"depreciation", 1000.0}, {"other", 131.67}},
       {{"Maple", 1000.0}, {"Oak", 290.0}, {"(Unassigned)", 25.0}}, 1315.0, -1115.0},
      {"?start=2025-01-01&end=2025-12-31&basis=accrual",
       {"Maple", "Oak", "(Unassigned)"},
       {{"Maple", 0.0}, {"Oak", 0.0}, {"(Unassigned)", 0.0}},
       {{"insurance", 300.0}, {"mortgage", 50.0}, {"depreciation", 1000.0}, {"other", 215.0}},
       {{"Maple", 1000.0}, {"Oak", 540.0}, {"(Unassigned)", 25.0}}, 1565.0, -1565.0},
      {"?start=2024-01-01&end=2024-12-31", {"Maple"}, {{"Maple", 100.0}}, Json::object(), {{"Maple", 0.0}}, 0.0, 100.0},
      {"?start=2024-01-01&end=2024-12-31&basis=accrual", {"Maple"}, {{"Maple", 300.0}}, Json::object(),
       {{"Maple", 0.0}}, 0.0, 300.0},
      {"?start=2026-01-01&end=2026-12-31&basis=Accrual",  // only the exact spelling switches basis
       {"Oak"}, {{"Oak", 0.0}}, {{"insurance", 166.67}, {"other", 83.33}}, {{"Oak", 250.0}}, 250.0, -250.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const Json page = report("schedule-e", c.query);
    // The search is case-sensitive too, so the row with =Accrual expects cash.
    EXPECT_EQ(page["basis"], c.query.find("=accrual") != std::string::npos ? "accrual" : "cash");
    EXPECT_EQ(page["ordered_props"], c.columns);
    EXPECT_EQ(page["sched"]["rents_received"], c.rents);
    // Built from the keys the report shows, so an unexpected expense line fails the comparison
    // just as a missing one does.
    Json shown = Json::object();
    for (const Json& key : page["expense_keys"]) shown[key.get<std::string>()] = page["line_totals"][key.get<std::string>()];
    EXPECT_EQ(shown, c.lines);
    EXPECT_EQ(page["exp_by_prop"], c.exp_by_prop);
    EXPECT_EQ(page["expense_total"], c.expense_total);
    EXPECT_EQ(page["net_total"], c.net_total);
  }
}

TEST_F(TaxReportsApiTest, ScheduleEListsGuessedAndOtherAccountsAndTheDayCounts) {
  const Json page = report("schedule-e", "?start=2025-01-01&end=2025-12-31");
  EXPECT_EQ(page["sched"]["insurance"], Json({{"Maple", 0.0}, {"Oak", 133.33}, {"(Unassigned)", 0.0}}));
  EXPECT_EQ(page["sched"]["other"], Json({{"Maple", 0.0}, {"Oak", 106.67}, {"(Unassigned)", 25.0}}));
  EXPECT_EQ(page["net_per_prop"], Json({{"Maple", -800.0}, {"Oak", -290.0}, {"(Unassigned)", -25.0}}));
  // 6150 is absent because its line was stored in the set-up. Accounts that ended up on the other
  // line without a stored choice are listed as guesses as well.
  const Json guessed = Json::array({{{"code", "6020"}, {"name", "Insurance"}, {"line", "Insurance"}},
                                    {{"code", "6100"}, {"name", "Payroll Taxes"}, {"line", kOther}},
                                    {{"code", "6200"}, {"name", "Depreciation"}, {"line", "Depreciation expense"}},
                                    {{"code", "6300"}, {"name", "Bank Fees"}, {"line", kOther}},
                                    {{"code", "6500"}, {"name", "HOA dues"}, {"line", kOther}}});
  EXPECT_EQ(page["guessed_accounts"], guessed);
  Json other = Json::array();
  for (const Json& a : page["other_accounts"]) other.push_back({a["code"], a["by_prop"]});
  // The j delimiter is needed because (Unassigned)" contains the two characters that would end a
  // plain raw string.
  EXPECT_EQ(other, Json::parse(R"j([["6100", {"Maple": 0.0, "Oak": 40.0, "(Unassigned)": 0.0}],
                                   ["6300", {"Maple": 0.0, "Oak": 0.0, "(Unassigned)": 25.0}],
                                   ["6500", {"Maple": 0.0, "Oak": 66.67, "(Unassigned)": 0.0}]])j"));
  // Oak has no day counts for 2025; an end in mid-year takes that year's counts.
  EXPECT_EQ(page["days"], Json::parse(R"({"Maple": {"fair": 365, "personal": 0}})"));
  EXPECT_EQ(page["days_missing"], true);
  const Json mid_year = report("schedule-e", "?start=2024-07-01&end=2025-06-30");
  EXPECT_EQ(mid_year["days_year"], 2025);
}

TEST_F(TaxReportsApiTest, Form8825PutsWagesOnLine13AndGathersTheRest) {
  // The form takes the entity's name and number from the company profile, so it is filled in
  // before the report is read.
  ASSERT_EQ(client->put("/api/company/profile", {{"company_name", "Tax Test LLC"}, {"tax_id", "12-3456789"}}).status, 200);
  const Json cash = report("form-8825", "?start=2025-01-01&end=2025-12-31");
  EXPECT_EQ(cash["entity_name"], "Tax Test LLC");
  EXPECT_EQ(cash["entity_tin"], "12-3456789");
  EXPECT_EQ(cash["year"], 2025);
  EXPECT_EQ(cash["gross_rents"], Json({{"Maple", 200.0}, {"Oak", 0.0}, {"(Unassigned)", 0.0}}));
  // Only lines with an amount, in numeric and not in text order: insurance, mortgage interest,
  // payroll taxes, depreciation and the rest.
  EXPECT_EQ(cash["visible_lines"], Json({"7", "8", "13", "14", "17"}));
  EXPECT_EQ(cash["expenses"]["13"], Json({{"Maple", 0.0}, {"Oak", 40.0}, {"(Unassigned)", 0.0}}));
  EXPECT_EQ(cash["expenses"]["17"], Json({{"Maple", 0.0}, {"Oak", 66.67}, {"(Unassigned)", 25.0}}));
  EXPECT_EQ(cash["line_totals"]["8"], 50.0);
  EXPECT_EQ(cash["line_totals"]["14"], 1000.0);
  // line_totals has an entry even for a line without amounts, while expenses leaves such a line
  // out.
  EXPECT_EQ(cash["line_totals"]["3"], 0.0);
  EXPECT_FALSE(cash["expenses"].contains("3"));
  EXPECT_EQ(cash["expense_total"], 1315.0);
  EXPECT_EQ(cash["net_per_prop"], Json({{"Maple", -800.0}, {"Oak", -290.0}, {"(Unassigned)", -25.0}}));
  EXPECT_EQ(cash["days"]["Maple"], Json({{"property_tag", "Maple"}, {"fair_days", 365}, {"personal_days", 0}}));
  EXPECT_EQ(cash["detail"]["Oak"], Json({{"name", "Oak"}, {"address", ""}, {"type_code", 1}}));
  const Json accrual = report("form-8825", "?start=2025-01-01&end=2025-12-31&basis=accrual");
  EXPECT_EQ(accrual["line_totals"]["7"], 300.0);
  // 150.00 of dues, now counted in full, and 25.00 of bank fees.
  EXPECT_EQ(accrual["line_totals"]["17"], 175.0);
  // The invoice is dated 2024, so on accrual no income falls in 2025.
  EXPECT_EQ(accrual["income_total"], 0.0);
}

TEST_F(TaxReportsApiTest, PagesRenderTheFiguresForPrinting) {
  const Reply schedule = client->get("/reports/schedule-e?start=2025-01-01&end=2025-12-31");
  ASSERT_EQ(schedule.status, 200);
  // Looks for formatted text anywhere in the page, so it proves that the figures are shown but not
  // in which cell. 1,315.00 is the cash total, the basis used when the query names none.
  for (const char* text : {"133.33", "1,000.00", "(Unassigned)", "HOA dues", "Fair rental days of Oak", "1,315.00"}) {
    EXPECT_NE(schedule.body.find(text), std::string::npos) << text;
  }
  const Reply form = client->get("/reports/form-8825?start=2025-01-01&end=2025-12-31&basis=accrual");
  ASSERT_EQ(form.status, 200);
  // 1,565.00 is the accrual total, so finding it shows that the basis in the query reaches the
  // page.
  for (const char* text : {"13 Wages and salaries", "1,565.00", "accrual"}) {
    EXPECT_NE(form.body.find(text), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace quilby::test
