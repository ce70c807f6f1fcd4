// Invoice drafts through the HTTP API: validation, numbering, line pricing,
// edit and delete, the list filters and the summary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "invoice_fixture.h"
#include "vault/get_db.h"

namespace quilby::test {
namespace {

// Saves, edits, deletes and lists invoice drafts in one shared company and checks the refusals,
// the stored values and the audit entries. Cases mostly start from body(), change the fields under
// test, send the draft and read the stored invoice back with invoice(). Statuses other than draft
// are written directly to the table, without going through finalize, payment or void. Because
// drafts stay behind between cases, counts and summary figures are compared before and after, the
// list case keeps to dates in 2020, and a company setting that is switched on must be switched off
// again.
class InvoiceDraftsTest : public InvoiceSuite<InvoiceDraftsTest> {
 protected:
  static void SetUpTestSuite() { open_books("Invoice Drafts"); }

  // Changes the status column alone: no ledger entry or payment is made, so a case can test how
  // the API reacts to the status by itself and then put it back.
  static void set_status(std::int64_t id, const std::string& status) {
    get_db([&](SQLite::Database& db) {
      db.exec("UPDATE invoices SET status = '" + status + "' WHERE id = " + std::to_string(id));
    });
  }
};

// Each refusal is checked for its exact message. Drafts with two faults fix the order of the
// checks: a bad date is reported before a missing customer, and a bad customer_id before missing
// lines.
TEST_F(InvoiceDraftsTest, ValidationMessagesInTheirOrder) {
  // Builds a valid draft with some fields changed. A null in the changes removes the key
  // altogether, so those cases test an absent field and not one sent as null.
  const auto with = [](const Json& changes) {
    Json draft = body("2026-01-15");
    for (auto it = changes.begin(); it != changes.end(); ++it) {
      if (it.value().is_null()) {
        draft.erase(it.key());
      } else {
        draft[it.key()] = it.value();
      }
    }
    return draft;
  };
  const auto lines = [](const Json& one) { return Json::array({line(1, 10, sales), one}); };
  struct Case {
    Json draft;
    std::string error;
  };
  // Some rows differ in small ways that matter. A quantity of true is the wrong type ("must be a
  // number"), while the text "lots" is an invalid value. 1e12 and 1e7 are accepted as quantity and
  // rate, but their product, 1e19, is too large an amount. Unknown accounts are sent as 999999,
  // 888888 and reported in ascending order.
  const std::vector<Case> cases = {
      {Json::array({1}), "Invalid request body (expected a JSON object)."},
      {with({{"invoice_date", nullptr}}), "An invoice date is required."},
      {with({{"invoice_date", "  "}}), "An invoice date is required."},
      {with({{"invoice_date", 20260115}}), "An invoice date is required."},
      {with({{"invoice_date", "2026-02-30"}}), "Invalid invoice date '2026-02-30' — expected YYYY-MM-DD."},
      {with({{"invoice_date", "2026-02-30"}, {"customer_id", nullptr}}),
       "Invalid invoice date '2026-02-30' — expected YYYY-MM-DD."},
      {with({{"due_date", "soon"}}), "Invalid due date 'soon' — expected YYYY-MM-DD."},
      {with({{"due_date", "2026-01-14"}}), "The due date cannot be before the invoice date."},
      {with({{"customer_id", nullptr}}), "A customer is required."},
      {with({{"customer_id", ""}}), "A customer is required."},
      {with({{"customer_id", 0}}), "A customer is required."},
      {with({{"customer_id", "abc"}, {"lines", nullptr}}), "Invalid customer_id 'abc'."},
      {with({{"lines", nullptr}}), "An invoice needs at least one line item."},
      {with({{"lines", Json::array()}}), "An invoice needs at least one line item."},
      {with({{"lines", lines("x")}}), "Line 2 is malformed."},
      {with({{"lines", lines({{"qty", 1}})}}), "Line 2 needs an income account."},
      {with({{"lines", lines({{"income_account_id", "four"}})}}), "Line 2 has an invalid income_account_id 'four'."},
      {with({{"lines", lines(line(true, 1, sales))}}), "Line 2 quantity must be a number."},
      {with({{"lines", lines(line("lots", 1, sales))}}), "Line 2 has an invalid quantity 'lots'."},
      {with({{"lines", lines(line(-1, 1, sales))}}), "Line 2 quantity must not be negative."},
      {with({{"lines", lines(line(1, "ten", sales))}}), "Line 2 has an invalid rate 'ten'."},
      {with({{"lines", lines(line(1, -5, sales))}}), "Line 2 rate must not be negative."},
      {with({{"lines", lines(line(1e12, 1e7, sales))}}), "Line 2 amount is too large."},
      {with({{"lines", Json::array({line(1, 10, 999999), line(1, 10, 888888)})}}),
       "Unknown or inactive account id(s): [888888, 999999]."},
      {with({{"customer_id", 999999}}), "Unknown customer."},
  };
  // Taken before the loop so that the count at the end can show that no refused draft was stored.
  // Earlier cases may have left invoices, so the starting number is not assumed to be zero.
  const std::size_t before = client->get("/api/invoices?limit=1000").json().size();
  for (const Case& c : cases) {
    for (const std::string method : {"POST", "PUT"}) {
      // An edit needs an existing draft, so each PUT round makes a new one and deletes it
      // afterwards, which keeps the final count unchanged. For POST the 0 means there is nothing
      // to delete.
      const std::int64_t target = method == "PUT" ? create(body("2026-01-15")) : 0;
      const Reply reply = method == "POST" ? client->post("/api/invoices", c.draft) : client->put(path(target), c.draft);
      EXPECT_EQ(reply.status, 400) << method << " " << c.draft.dump();
      EXPECT_EQ(reply.json().value("error", ""), c.error) << method << " " << c.draft.dump();
      if (target) client->del(path(target));
    }
  }
  EXPECT_EQ(client->get("/api/invoices?limit=1000").json().size(), before) << "refused drafts leave nothing";
}

// The steps build on each other: INV-7000 moves the series to INV-7001, ACME-99999 leaves it
// there, and the next unnumbered draft takes INV-7001. Changing the order of the requests changes
// the expected numbers.
TEST_F(InvoiceDraftsTest, NumbersFollowTheSeriesAndRefuseDuplicates) {
  const std::string next = client->get("/api/invoices/next-number").json()["invoice_number"];
  EXPECT_EQ(client->get("/api/invoices/next-number").json()["invoice_number"], next) << "a preview reserves nothing";
  Reply reply = client->post("/api/invoices", body("2026-02-01"));
  EXPECT_EQ(reply.json()["invoice_number"], next);

  Json manual = body("2026-02-01");
  // The surrounding spaces must be trimmed before storing. Sending the same untrimmed text again
  // is then refused as a duplicate, so the comparison uses the trimmed form too.
  manual["invoice_number"] = "  INV-7000 ";
  reply = client->post("/api/invoices", manual);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.json()["invoice_number"], "INV-7000");
  EXPECT_EQ(client->get("/api/invoices/next-number").json()["invoice_number"], "INV-7001");

  reply = client->post("/api/invoices", manual);
  EXPECT_EQ(reply.status, 400);
  EXPECT_EQ(reply.json()["error"], "Invoice number \"INV-7000\" is already used.");

  manual["invoice_number"] = "ACME-99999";
  const std::int64_t outside = create(manual);
  // A number with another prefix does not affect the preview, even though 99999 is larger than
  // 7000.
  EXPECT_EQ(client->get("/api/invoices/next-number").json()["invoice_number"], "INV-7001");
  reply = client->post("/api/invoices", body("2026-02-01"));
  EXPECT_EQ(reply.json()["invoice_number"], "INV-7001");

  manual["invoice_number"] = "INV-7000";
  // The duplicate check applies to edits too, here against a number held by a different invoice.
  reply = client->put(path(outside), manual);
  EXPECT_EQ(reply.status, 400);
  EXPECT_EQ(reply.json()["error"], "Invoice number \"INV-7000\" is already used.");
  manual["invoice_number"] = "";
  ASSERT_EQ(client->put(path(outside), manual).status, 200);
  EXPECT_EQ(invoice(outside)["invoice_number"], "ACME-99999") << "a blank number on edit keeps the number";
}

TEST_F(InvoiceDraftsTest, LinesArePricedInExactCents) {
  Json draft = body("2026-03-01");
  // Quantities and rates are sent both as numbers and as text, since both are accepted. The blank
  // quantity on the last line counts as one, which is why its amount equals its rounded rate.
  draft["lines"] = Json::array({line(3, 33.33, sales, "Thirds"), line(1.5, "0.01", sales, "Half cent up"),
                                line("2.5", 0.03, services, "Another half"),
                                line(0.3333333333333333, "30.00", services, "One third"), line(0, 7, sales, "Zero"),
                                line("0", 7, sales, "Text zero"), line("", 1.005, sales, "Rate half up")});
  const Json stored = invoice(create(draft));
  std::vector<double> amounts;
  for (const Json& l : stored["lines"]) amounts.push_back(l["amount"]);
  // The doubles are compared without a tolerance. The fourth line, 0.3333333333333333 x 30.00,
  // falls just short of 10 and must still round to 10.0.
  EXPECT_EQ(amounts, (std::vector<double>{99.99, 0.02, 0.08, 10.0, 7.0, 0.0, 1.01}));
  EXPECT_EQ(stored["lines"][4]["qty"], 1.0) << "a numeric zero counts as one";
  EXPECT_EQ(stored["lines"][5]["qty"], 0.0) << "the text 0 stays zero";
  EXPECT_EQ(stored["lines"][6]["rate"], 1.01);
  // In cents, 9999 + 2 + 8 + 1000 + 700 + 0 + 101 = 11810: the total is the sum of the rounded
  // line amounts.
  EXPECT_EQ(stored["total_cents"], 11810);
  EXPECT_EQ(stored["subtotal_cents"], 11810);
  EXPECT_EQ(stored["total"], 118.1);
  EXPECT_EQ(stored["lines"][2]["account_code"], "4100");
  EXPECT_EQ(stored["lines"][2]["account_name"], "Service Revenue");
}

// Covers how the due date follows from the terms when none is usable, and the compact and
// week-based ways to write a date. Stored dates always come back as YYYY-MM-DD.
TEST_F(InvoiceDraftsTest, DatesFromTermsAndTheWeekForms) {
  struct Case {
    Json invoice_date;
    Json terms;
    Json due_date;
    std::string stored_date;
    std::string stored_due;
  };
  // Net 30 from 2026-01-31 passes the 28 days of February and ends on 2026-03-02. "Net 1/10" is
  // read as 110 days, so 2026-01-15 gives 2026-05-05. "Net" and "COD" add no days. Week 3 of 2026
  // starts on Monday 2026-01-12, the day used when no weekday is given, and weekday 4 is Thursday
  // the 15th. The numeric due date 17 is ignored, while a valid one overrides the terms.
  const std::vector<Case> cases = {
      {"2026-01-31", "Net 30", nullptr, "2026-01-31", "2026-03-02"},
      {"20260131", " net 15 days", "", "2026-01-31", "2026-02-15"},
      {"2026-W03-4", "Net 1/10", nullptr, "2026-01-15", "2026-05-05"},
      {"2026-W03", "Net", nullptr, "2026-01-12", "2026-01-12"},
      {"2026W034", "COD", 17, "2026-01-15", "2026-01-15"},
      {"2026-01-31", "Due on receipt", "2026-02-28", "2026-01-31", "2026-02-28"},
  };
  for (const Case& c : cases) {
    // The "x" is a placeholder that is replaced at once, because the invoice date under test is a
    // Json value and body() takes a string.
    Json draft = body("x");
    draft["invoice_date"] = c.invoice_date;
    draft["terms"] = c.terms;
    // A null means the key is not sent. The empty string in the second case is sent, and must be
    // treated the same way: the due date comes from the terms.
    if (!c.due_date.is_null()) draft["due_date"] = c.due_date;
    const Json stored = invoice(create(draft));
    EXPECT_EQ(stored["invoice_date"], c.stored_date) << c.invoice_date;
    EXPECT_EQ(stored["due_date"], c.stored_due) << c.invoice_date << " " << c.terms;
  }
}

// Follows one invoice from creation through an edit, the refusals in other statuses and deletion,
// to the 404 afterwards. Each stage uses the state the one before it left.
TEST_F(InvoiceDraftsTest, DraftEditReplacesLinesAndOnlyDraftsChange) {
  Json draft = body("2026-04-01");
  draft["memo"] = "  April  ";
  draft["property_tag"] = " Oak ";
  const std::int64_t id = create(draft);
  Json stored = invoice(id);
  EXPECT_EQ(stored["status"], "draft");
  EXPECT_EQ(stored["memo"], "April");
  EXPECT_EQ(stored["property_tag"], "Oak");
  EXPECT_EQ(stored["customer_name"], "Acme Tenants");
  EXPECT_EQ(stored["txn_id"], nullptr);
  EXPECT_EQ(stored["payments"], Json::array());

  // The new lines replace the original one instead of adding to it: 2 x 50 + 25 = 125, not 225.
  // They keep the order sent, B before A.
  draft["lines"] = Json::array({line(2, 50, services, "B"), line(1, 25, sales, "A")});
  draft["terms"] = "";
  draft["due_date"] = "2026-04-20";
  Reply reply = client->put(path(id), draft);
  EXPECT_EQ(reply.json(), Json({{"success", true}})) << reply.body;
  stored = invoice(id);
  ASSERT_EQ(stored["lines"].size(), 2u);
  EXPECT_EQ(stored["lines"][0]["description"], "B");
  EXPECT_EQ(stored["lines"][1]["amount"], 25.0);
  EXPECT_EQ(stored["total"], 125.0);
  EXPECT_EQ(stored["due_date"], "2026-04-20");

  // With a limit of 1 the log returns its newest entry, so this has to be read before any other
  // request that writes to the log.
  const Json audit = client->get("/api/audit-log?limit=1").json()[0];
  EXPECT_EQ(audit["summary"], "Edited draft " + stored["invoice_number"].get<std::string>() + " (125.00)");
  const Json detail = client->get("/api/audit-log/" + audit["id"].dump()).json()["detail"];
  // The before figure is the default line from body(), 1 x 100. The after side shows the new lines
  // in readable form, with the account code in brackets.
  EXPECT_EQ(detail["before"]["Total"], "100.00");
  EXPECT_EQ(detail["after"]["Line items"], "B — 2 x 50.00 = 100.00 [4100] | A — 1 x 25.00 = 25.00 [4000]");
  EXPECT_EQ(detail["after"]["Segment"], "Oak");
  EXPECT_EQ(detail["after"]["Ledger entry"], "(not posted)");

  // The body sent is the one just accepted, so the 409 can come only from the status. No ledger
  // entry exists here either, which shows that the status alone decides the refusal.
  for (const std::string status : {"open", "paid", "void"}) {
    set_status(id, status);
    reply = client->put(path(id), draft);
    EXPECT_EQ(reply.status, 409) << status;
    EXPECT_EQ(reply.json()["error"],
              "Only draft invoices can be edited. Void this invoice and create a new one to change it.");
    reply = client->del(path(id));
    EXPECT_EQ(reply.status, 409) << status;
    EXPECT_EQ(reply.json()["error"], "This invoice has been posted to the ledger. Void it instead of deleting it.");
  }
  // Back in draft status the same invoice can be deleted, which also shows that the refused
  // deletes above left it in place.
  set_status(id, "draft");
  reply = client->del(path(id));
  EXPECT_EQ(reply.json(), Json({{"success", true}}));
  // The number comes from the copy read earlier, as the invoice itself is gone by now. Its audit
  // entry has to outlive it.
  const std::string number = stored["invoice_number"];
  EXPECT_EQ(client->get("/api/audit-log?limit=1").json()[0]["summary"],
            "Deleted draft " + number + " (125.00) — never posted");

  // Reading, editing and deleting a removed invoice must all give the same 404. The requests are
  // wrapped in lambdas so that each is sent inside the loop, next to its own checks.
  for (const auto& [method, send] : std::vector<std::pair<std::string, std::function<Reply()>>>{
           {"GET", [&] { return client->get(path(id)); }},
           {"PUT", [&] { return client->put(path(id), draft); }},
           {"DELETE", [&] { return client->del(path(id)); }}}) {
    reply = send();
    EXPECT_EQ(reply.status, 404) << method;
    EXPECT_EQ(reply.json()["error"], "Invoice not found.") << method;
  }
}

TEST_F(InvoiceDraftsTest, SegmentRequirementAppliesToDrafts) {
  ASSERT_EQ(client->put("/api/company/profile", {{"segment_required", true}}).status, 200);
  Json draft = body("2026-05-01");
  // A tag of spaces must count as missing, the same as an empty one.
  draft["property_tag"] = "   ";
  Reply reply = client->post("/api/invoices", draft);
  EXPECT_EQ(reply.status, 400);
  EXPECT_EQ(reply.json()["error"], "A Segment is required for this company. Choose one before saving.");
  draft["property_tag"] = "Maple";
  EXPECT_EQ(client->post("/api/invoices", draft).status, 200);
  // The setting belongs to the shared company, and other cases save drafts without a tag, so it
  // has to be turned off again. The draft checks above use EXPECT, so a failure there still
  // reaches this line.
  ASSERT_EQ(client->put("/api/company/profile", {{"segment_required", false}}).status, 200);
}

// Payees with the role customer, both or none at all may be billed; a vendor may not. The whole
// list is compared, so a case placed above this one must not add a billable payee.
TEST_F(InvoiceDraftsTest, CustomersAreThePayeesWhoMayBeBilled) {
  make_payee("zed both", "both");
  make_payee("Beta Vendor", "vendor");
  make_payee("alpha unclassified", nullptr);
  std::vector<std::string> names;
  for (const Json& c : client->get("/api/customers").json()) names.push_back(c["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"Acme Tenants", "alpha unclassified", "zed both"}));
  const Json first = client->get("/api/customers").json()[0];
  for (const char* key : {"id", "name", "role", "default_terms", "contact", "notes", "addr1", "addr2", "city", "state",
                          "zip", "country", "phone", "default_account_id", "is_1099", "tax_id"}) {
    EXPECT_TRUE(first.contains(key)) << key;
  }
}

// The invoices of this case are dated in 2020, before any other case's.
TEST_F(InvoiceDraftsTest, ListFiltersAndSummary) {
  // Drafts from earlier cases are already in these figures, so the end of the case checks how far
  // they have moved.
  const Json summary_before = client->get("/api/invoices/summary").json();
  const std::int64_t other = make_payee("Other Customer", "customer");
  // Creates a draft through the API, then writes its status and paid amount to the table. The rate
  // is in currency units but paid is in cents: 2500 against a rate of 100 leaves 75.00 owing.
  const auto make = [&](const std::string& date, const std::string& due, Json rate, const std::string& status,
                        const std::string& number, std::int64_t who, std::int64_t paid = 0) {
    Json draft = body(date, 1, rate);
    draft["due_date"] = due;
    draft["invoice_number"] = number;
    draft["customer_id"] = who;
    draft["memo"] = number == "B-2" ? "with 50% off" : "";
    const std::int64_t id = create(draft);
    get_db([&](SQLite::Database& db) {
      db.exec("UPDATE invoices SET status = '" + status + "', amount_paid_cents = " + std::to_string(paid) +
              " WHERE id = " + std::to_string(id));
    });
    return id;
  };
  const std::int64_t overdue = make("2020-01-01", "2020-01-31", 100, "open", "A-1", customer, 2500);
  // The far-off due date keeps this one from turning overdue. The paid, void and draft invoices
  // below are all past their due dates, yet must not be listed as overdue.
  const std::int64_t current = make("2020-02-01", "2099-01-01", 200, "open", "B-2", other);
  const std::int64_t paid = make("2020-03-01", "2020-03-31", 300, "paid", "C-3", customer, 30000);
  const std::int64_t voided = make("2020-04-01", "2020-04-30", 400, "void", "D-4", other);
  const std::int64_t draft = make("2020-05-01", "2020-05-31", 50.5, "draft", "E-5", customer);

  // The end date keeps invoices from other cases out of the results. The ids are compared in
  // order, so the newest-first sorting is checked too.
  const auto ids = [&](const std::string& query) {
    std::vector<std::int64_t> found;
    for (const Json& row : client->get("/api/invoices?end=2020-12-31" + query).json()) found.push_back(row["id"]);
    return found;
  };
  struct Case {
    std::string query;
    std::vector<std::int64_t> ids;
  };
  // The limit applies before the overdue filter: with limit=4 the four newest rows are draft,
  // void, paid and current, so none is left. A limit of 0, an unknown status and a customer_id
  // that is not a number are ignored. In a search the underscore stands for any one character, so
  // "_-_" finds all five numbers; %25 is an encoded percent sign. The status open includes overdue
  // invoices.
  const std::vector<Case> cases = {
      {"", {draft, voided, paid, current, overdue}},
      {"&status=%20OPEN%20", {current, overdue}},
      {"&status=overdue", {overdue}},
      {"&status=overdue&limit=4", {}},
      {"&status=paid", {paid}},
      {"&status=void", {voided}},
      {"&status=draft", {draft}},
      {"&status=unknown", {draft, voided, paid, current, overdue}},
      {"&customer_id=" + std::to_string(other), {voided, current}},
      {"&customer_id=abc", {draft, voided, paid, current, overdue}},
      {"&start=2020-03-01", {draft, voided, paid}},
      {"&search=c-3", {paid}},
      {"&search=OTHER", {voided, current}},
      {"&search=50%25", {current}},
      {"&search=_-_", {draft, voided, paid, current, overdue}},
      {"&limit=2", {draft, voided}},
      {"&limit=0", {draft, voided, paid, current, overdue}},
  };
  for (const Case& c : cases) EXPECT_EQ(ids(c.query), c.ids) << c.query;

  const Json rows = client->get("/api/invoices?search=A-1").json();
  ASSERT_EQ(rows.size(), 1u);
  // Overdue is worked out, not stored: the row's own status is open, and its due date has passed
  // with 100.00 - 25.00 = 75.00 still owing.
  EXPECT_EQ(rows[0]["derived_status"], "overdue");
  EXPECT_EQ(rows[0]["balance_cents"], 7500);
  EXPECT_EQ(rows[0]["balance"], 75.0);
  EXPECT_EQ(rows[0]["amount_paid"], 25.0);
  EXPECT_EQ(rows[0]["customer_name"], "Acme Tenants");
  EXPECT_EQ(client->get("/api/invoices?search=D-4").json()[0]["balance"], 0.0) << "a void invoice owes nothing";

  const Json summary = client->get("/api/invoices/summary").json();
  // Outstanding grows by 75 + 200 = 275, of which only the 75 is overdue. The paid and void
  // invoices add nothing, and the draft is counted in its own figure.
  EXPECT_EQ(summary["outstanding"].get<double>() - summary_before["outstanding"].get<double>(), 275.0);
  EXPECT_EQ(summary["overdue"].get<double>() - summary_before["overdue"].get<double>(), 75.0);
  EXPECT_EQ(summary["draft"].get<double>() - summary_before["draft"].get<double>(), 50.5);
}

}  // namespace
}  // namespace quilby::test
