/*
 * Checks that a document line tagged with its own property is reported under that property, while
 * an untagged line falls back to the document's. The suite posts one bill, a voided twin, a vendor
 * credit and an invoice through the API, then reads them back through the journal, the export, the
 * tax pages and the property reports. Two further cases cover entries made by hand: how segments
 * survive an edit, and the company setting that requires them. Those two delete what they book,
 * because the report cases add up the whole of 2025 and must hold in whatever order the cases run.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "open_company_suite.h"
#include "test_app.h"

namespace quilby::test {
namespace {

// Documents whose lines name a property apart from the document's own, worked by hand:
// - a bill for Oak of 500.00 on Repairs: 275.50 tagged Maple, 224.50 untagged (so Oak);
//   dated 2025-02-01, paid 200.00 on 2025-03-01 (Maple's share 110.20, Oak's 89.80);
// - a second such bill, voided: nothing on either basis;
// - a vendor credit for Oak of 50.00 on Repairs tagged Maple, dated 2025-05-01;
// - an invoice for Maple of 500.00 Rent: 300.00 tagged Oak, 200.00 untagged (Maple);
//   dated 2025-04-01, paid 250.00 on 2025-04-05 (Oak's share 150.00, Maple's 100.00).
class LineSegmentsApiTest : public OpenCompanySuite<LineSegmentsApiTest> {
 protected:
  // The order matters: the accounts are read after 6400 is created so that codes knows it, and
  // vendor and customer must exist before the documents that name them. Each document is created
  // first and then posted or finalized by a second request.
  static void SetUpTestSuite() {
    open_company("Line Segments", "password-lines");
    for (const char* name : {"Maple", "Oak"}) ASSERT_EQ(client->post("/api/properties", {{"name", name}}).status, 200);
    ASSERT_EQ(client->post("/api/accounts", {{"code", "6400"}, {"name", "Repairs"}, {"type", "expense"}}).status, 200);
    for (const Json& a : client->get("/api/accounts").json()) codes[a["code"].get<std::string>()] = a["id"];
    vendor = client->post("/api/payees", {{"name", "Roofer"}, {"role", "vendor"}}).json()["id"];
    customer = client->post("/api/payees", {{"name", "Tenant"}, {"role", "customer"}}).json()["id"];

    bill_txn = split_bill("2025-02-01");
    // bill_path still names the first bill here. The payment covers 200 of 500, or 40 percent, so
    // Maple's share is 275.50 x 0.4 = 110.20 and Oak's 224.50 x 0.4 = 89.80.
    ASSERT_EQ(client->post(bill_path + "/payments", {{"paid_date", "2025-03-01"}, {"amount", 200},
                                                     {"bank_account_id", id_of("1000")}}).status, 200);
    // Moves bill_path on to a second bill, so the void below cannot hit the paid one. The returned
    // entry id is not needed; bill_txn keeps the first bill's.
    split_bill("2025-02-10");
    ASSERT_EQ(client->post(bill_path + "/void", {{"date", "2025-02-20"}}).status, 200);
    const Reply credit = client->post("/api/vendor-credits",
                                      {{"vendor_id", vendor}, {"credit_date", "2025-05-01"}, {"property_tag", "Oak"},
                                       {"lines", Json::array({{{"description", "Refund"}, {"expense_account_id", id_of("6400")},
                                                               {"amount", 50}, {"segment", "Maple"}}})}});
    ASSERT_EQ(credit.status, 200) << credit.body;
    const Reply credited = client->post("/api/vendor-credits/" + credit.json()["id"].dump() + "/post");
    ASSERT_EQ(credited.status, 200) << credited.body;
    // The entry id comes from the reply to the post request, not from the one that created the
    // credit.
    credit_txn = credited.json()["txn_id"];

    const Json lines = Json::array({{{"description", "Rent Oak"}, {"qty", 1}, {"rate", 300}, {"segment", "Oak"},
                                     {"income_account_id", id_of("4000")}},
                                    {{"description", "Rent"}, {"qty", 1}, {"rate", 200}, {"income_account_id", id_of("4000")}}});
    const Reply invoice = client->post("/api/invoices", {{"customer_id", customer}, {"invoice_date", "2025-04-01"},
                                                         {"property_tag", "Maple"}, {"lines", lines}});
    ASSERT_EQ(invoice.status, 200) << invoice.body;
    const std::string path = "/api/invoices/" + invoice.json()["id"].dump();
    ASSERT_EQ(client->post(path + "/finalize").status, 200);
    // Pays 250 of 500, so half of each line counts as received: 150.00 for Oak and 100.00 for
    // Maple.
    ASSERT_EQ(client->post(path + "/payments", {{"paid_date", "2025-04-05"}, {"amount", 250},
                                                {"bank_account_id", id_of("1000")}}).status, 200);
  }

  static std::int64_t id_of(const std::string& code) { return codes.at(code); }

  // Posts a bill for Oak whose first line is tagged Maple; answers its entry.
  static std::int64_t split_bill(const std::string& date) {
    // The second line has no segment at all, which is what makes it fall back to the bill's Oak.
    const Json lines = Json::array({{{"description", "Roof, Maple"}, {"expense_account_id", id_of("6400")},
                                     {"amount", 275.50}, {"segment", "Maple"}},
                                    {{"description", "Roof"}, {"expense_account_id", id_of("6400")}, {"amount", 224.50}}});
    const Reply bill = client->post("/api/bills", {{"vendor_id", vendor}, {"bill_date", date}, {"property_tag", "Oak"},
                                                   {"lines", lines}});
    EXPECT_EQ(bill.status, 200) << bill.body;
    // Shared state: the caller pays or voids the bill through this path, and the next call
    // overwrites it.
    bill_path = "/api/bills/" + bill.json()["id"].dump();
    const Reply posted = client->post(bill_path + "/post");
    EXPECT_EQ(posted.status, 200) << posted.body;
    // Answers 0 when the reply holds no txn_id; the EXPECT above has then usually told why.
    return posted.json().value("txn_id", std::int64_t{0});
  }

  // Takes the full path, unlike a helper bound to the reports, because the cases also read the
  // journal and the audit log.
  static Json report(const std::string& path) {
    const Reply reply = client->get(path);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json();
  }

  // Answers the lines of the entry with this id, or null when the list does not hold it. Null
  // iterates as empty and has size 0, so a missing entry fails the callers' comparisons instead of
  // crashing them.
  static Json entry_lines(const Json& entries, std::int64_t id) {
    for (const Json& e : entries) {
      if (e["id"] == id) return e["lines"];
    }
    return nullptr;
  }

  static inline std::map<std::string, std::int64_t> codes;
  static inline Json vendor, customer;
  static inline std::string bill_path;
  static inline std::int64_t bill_txn = 0;
  static inline std::int64_t credit_txn = 0;
};

TEST_F(LineSegmentsApiTest, ABillPostsEachLineUnderItsOwnSegment) {
  const Json lines = entry_lines(report("/api/transactions?start=2025-02-01&end=2025-02-01"), bill_txn);
  Json shown = Json::array();
  for (const Json& l : lines) shown.push_back({l["account_id"], l["debit"], l["credit"], l["segment"]});
  // The untagged line and the payable line keep an empty segment; Oak is not copied onto them. The
  // export below does name Oak, so the fallback happens when a report is read.
  EXPECT_EQ(shown, Json::array({{id_of("6400"), 275.5, 0.0, "Maple"},
                                {id_of("6400"), 224.5, 0.0, ""},
                                {id_of("2000"), 0.0, 500.0, ""}}));
  const Json credit = entry_lines(report("/api/transactions?start=2025-05-01&end=2025-05-01"), credit_txn);
  ASSERT_EQ(credit.size(), 2u);
  EXPECT_EQ(credit[0]["segment"], "");
  EXPECT_EQ(credit[1]["segment"], "Maple");
  EXPECT_EQ(credit[1]["credit"], 50.0);
  const std::string exported = client->get("/api/export/transactions?start=2025-02-01&end=2025-02-01").body;
  EXPECT_NE(exported.find("Roofer,BILL#1,Maple,6400,Repairs,expense,275.5,"), std::string::npos) << exported;
  EXPECT_NE(exported.find("Roofer,BILL#1,Oak,6400,Repairs,expense,224.5,"), std::string::npos) << exported;
  // Maple's journal holds the Oak bill for its tagged line.
  EXPECT_FALSE(entry_lines(report("/api/transactions?property=Maple&end=2025-02-01"), bill_txn).is_null());
  // One entry can belong to two journals: Oak's holds it as well, through the bill's own tag and
  // its untagged line.
  EXPECT_FALSE(entry_lines(report("/api/transactions?property=Oak&end=2025-02-01"), bill_txn).is_null());
}

TEST_F(LineSegmentsApiTest, TaxPagesSplitTheColumnsOnBothBases) {
  struct Case {
    std::string basis;
    Json repairs, rents;
  };
  // Cash repairs for Maple are the paid share less the vendor credit, 110.20 - 50.00 = 60.20; on
  // accrual they are 275.50 - 50.00 = 225.50. Oak's figures are untouched by the credit, although
  // the credit document itself is for Oak. The voided bill adds nothing on either basis.
  const Case cases[] = {
      {"cash", {{"Maple", 60.2}, {"Oak", 89.8}}, {{"Maple", 100.0}, {"Oak", 150.0}}},
      {"accrual", {{"Maple", 225.5}, {"Oak", 224.5}}, {{"Maple", 200.0}, {"Oak", 300.0}}},
  };
  for (const Case& c : cases) {
    // Names the basis in each failure message, since both rounds run the same checks.
    SCOPED_TRACE(c.basis);
    const std::string query = "?start=2025-01-01&end=2025-12-31&basis=" + c.basis;
    const Json schedule = report("/api/reports/schedule-e" + query);
    EXPECT_EQ(schedule["ordered_props"], Json({"Maple", "Oak"}));
    EXPECT_EQ(schedule["sched"]["repairs"], c.repairs);
    EXPECT_EQ(schedule["sched"]["rents_received"], c.rents);
    const Json form = report("/api/reports/form-8825" + query);
    // The two tax pages group accounts differently but have to agree on the split, so both are
    // held to the same expected figures.
    EXPECT_EQ(form["expenses"]["11"], c.repairs);
    EXPECT_EQ(form["gross_rents"], c.rents);
  }
}

TEST_F(LineSegmentsApiTest, LedgerReportsByPropertyFollowTheLines) {
  const Json pl = report("/api/reports/property-pl?start=2025-01-01&end=2025-12-31");
  // The total is the bill less the credit, 500.00 - 50.00 = 450.00, and the property columns add
  // up to it.
  EXPECT_EQ(pl["exp_totals"], Json({{"Maple", 225.5}, {"Oak", 224.5}, {"__total__", 450.0}}));
  EXPECT_EQ(pl["inc_totals"], Json({{"Maple", 200.0}, {"Oak", 300.0}, {"__total__", 500.0}}));

  const std::string maple = "start=2025-01-01&end=2025-12-31&property=Maple";
  EXPECT_EQ(report("/api/reports/profit-loss?" + maple)["total_expenses"], 225.5);
  const Json detail = report("/api/reports/account-detail?account_id=" + std::to_string(id_of("6400")) + "&" + maple);
  EXPECT_EQ(detail["total"], 225.5);
  // The report shows the property that applies to the line, so Maple appears although both
  // documents are tagged Oak.
  for (const Json& line : detail["lines"]) EXPECT_EQ(line["property_tag"], "Maple") << line.dump();

  const Reply made = client->post("/api/budgets", {{"name", "Maple plan"}, {"fiscal_year", 2025}, {"property_tag", "Maple"}});
  ASSERT_EQ(made.status, 200) << made.body;
  // The budget has no lines, yet rows appear for accounts with actual amounts. Without dates in
  // the query the window is the fiscal year 2025, which takes in all the documents.
  const Json budget = report("/api/reports/budget-actual?budget_id=" + made.json()["id"].dump());
  ASSERT_EQ(budget["rows_expense"].size(), 1u);
  EXPECT_EQ(budget["rows_expense"][0]["actual"], 225.5);
  EXPECT_EQ(budget["rows_income"][0]["actual"], 200.0);
}

TEST_F(LineSegmentsApiTest, AHandEntryKeepsItsLinesSegmentsThroughAnEdit) {
  // The blanks around Maple are deliberate: the stored segment has to come back trimmed.
  Json body = {{"date", "2025-06-01"}, {"description", "Split plumbing"}, {"property_tag", "Oak"},
               {"lines", Json::array({{{"account_id", id_of("6400")}, {"debit", 40}, {"segment", " Maple "}},
                                      {{"account_id", id_of("6400")}, {"debit", 60}},
                                      {{"account_id", id_of("1000")}, {"credit", 100}}})}};
  const Reply created = client->post("/api/transactions", body);
  ASSERT_EQ(created.status, 200) << created.body;
  const std::int64_t id = created.json()["id"];
  // Reads the entry back from the server on each call, so the checks see what was stored and not
  // what was sent.
  const auto segments = [&] {
    Json out = Json::array();
    for (const Json& l : entry_lines(report("/api/transactions?start=2025-06-01&end=2025-06-01"), id)) {
      out.push_back(l["segment"]);
    }
    return out;
  };
  EXPECT_EQ(segments(), Json({"Maple", "", ""}));
  // The newest log row comes first, so this has to run right after the creation, before another
  // change is logged.
  const Json audit = report("/api/audit-log/" + report("/api/audit-log?limit=1")[0]["id"].dump());
  EXPECT_EQ(audit["detail"]["after"]["lines"][0]["segment"], "Maple");
  // An untagged line has no segment key in the audit detail, whereas the transactions list gives
  // it an empty string.
  EXPECT_FALSE(audit["detail"]["after"]["lines"][1].contains("segment"));

  // A line sent without a segment, as by a screen that does not show them, keeps the old line's.
  body["lines"][1]["segment"] = "Oak";
  body["lines"][0].erase("segment");
  ASSERT_EQ(client->put("/api/transactions/" + std::to_string(id), body).status, 200);
  EXPECT_EQ(segments(), Json({"Maple", "Oak", ""}));
  body["lines"][0]["segment"] = "";
  ASSERT_EQ(client->put("/api/transactions/" + std::to_string(id), body).status, 200);
  EXPECT_EQ(segments(), Json({"", "Oak", ""}));

  body["lines"][0]["segment"] = 7;
  const Reply wrong = client->put("/api/transactions/" + std::to_string(id), body);
  EXPECT_EQ(wrong.status, 400);
  EXPECT_EQ(wrong.json()["error"], "A line segment must be text.");
  // Without this the 100.00 of repairs would enter the 2025 totals of the report cases.
  ASSERT_EQ(client->del("/api/transactions/" + std::to_string(id)).status, 200);
}

// With the setting on, an entry that has no tag of its own is accepted only if its lines carry
// one: a single untagged line is enough to refuse it, here the bank line.
TEST_F(LineSegmentsApiTest, TheSegmentRuleHoldsForEveryLine) {
  ASSERT_EQ(client->put("/api/company/profile", {{"segment_required", true}}).status, 200);
  Json body = {{"date", "2025-07-01"}, {"description", "Lines tagged"}, {"property_tag", ""},
               {"lines", Json::array({{{"account_id", id_of("6400")}, {"debit", 10}, {"segment", "Maple"}},
                                      {{"account_id", id_of("1000")}, {"credit", 10}}})}};
  const Reply untagged = client->post("/api/transactions", body);
  EXPECT_EQ(untagged.status, 400);
  EXPECT_EQ(untagged.json()["error"], "A Segment is required for this company. Choose one before saving.");
  body["lines"][1]["segment"] = "Oak";
  const Reply tagged = client->post("/api/transactions", body);
  EXPECT_EQ(tagged.status, 200) << tagged.body;
  // The company is shared by the suite, and other cases post untagged lines, so the setting has to
  // be switched back.
  ASSERT_EQ(client->put("/api/company/profile", {{"segment_required", false}}).status, 200);
  ASSERT_EQ(client->del("/api/transactions/" + tagged.json()["id"].dump()).status, 200);
}

}  // namespace
}  // namespace quilby::test
