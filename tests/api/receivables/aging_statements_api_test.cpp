// The receivables aging, customer statements and printed invoices through the
// HTTP API: bucket boundaries, which invoices count, the refusals and what the
// printed pages show.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "invoice_fixture.h"
#include "vault/get_db.h"

namespace quilby::test {
namespace {

// Checks which invoices the receivables aging and customer statements count, how they are sorted
// into overdue buckets, and what the printed and emailed forms show. The helpers create and
// finalize an invoice with a chosen due date, record a payment on it, and read back a statement or
// one customer's row of the aging report. The tests share one set of books, so most create a
// customer of their own and look only at that customer's figures. States that a test needs in a
// particular stored form are written straight into the database after the invoice is finalized.
class AgingStatementsTest : public InvoiceSuite<AgingStatementsTest> {
 protected:
  static void SetUpTestSuite() {
    open_books("Aging Statements");
    // The name, address and date format set here are what the printed pages are checked against
    // later. A failed save stops the set-up.
    ASSERT_EQ(client->put("/api/company/profile",
                          {{"company_name", "Maple Lets"}, {"address1", "9 Elm Row"}, {"city", "Dayton"},
                           {"state", "OH"}, {"zip", "45402"}, {"date_format", "MM/DD/YYYY"}})
                  .status,
              200);
  }

  static std::int64_t open_invoice(std::int64_t customer_id, const std::string& due, const Json& rate,
                                   const std::string& number = "") {
    // The first argument is the invoice date, so invoice date and due date are the same day. That
    // makes the order of a statement's lines follow the due dates that a test passes in.
    Json draft = body(due, 1, rate);
    draft["customer_id"] = customer_id;
    // Replaces the due date that body() would otherwise supply.
    draft["due_date"] = due;
    if (!number.empty()) draft["invoice_number"] = number;
    const std::int64_t id = create(draft);
    // Finalizing is what makes the invoice count, since a draft does not age.
    EXPECT_EQ(client->post(path(id, "/finalize")).status, 200);
    return id;
  }

  // The payment date is fixed at 2026-03-01, which the printed invoice test looks for as
  // 03/01/2026. The ASSERT ends only this helper, so the calling test carries on after a failure.
  static void pay(std::int64_t id, const Json& amount) {
    const Reply reply =
        client->post(path(id, "/payments"), {{"paid_date", "2026-03-01"}, {"amount", amount}, {"bank_account_id", checking}});
    ASSERT_EQ(reply.status, 200) << reply.body;
  }

  // The date goes into the query string as it is, which lets a caller add another parameter after
  // it, such as "&view=as-it-stood".
  static Json statement(std::int64_t customer_id, const std::string& as_of = "2026-03-31") {
    const Reply reply = client->get("/api/statements/" + std::to_string(customer_id) + "?as_of=" + as_of);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json();
  }

  static Json aging_row(const Json& aging, const std::string& name) {
    for (const Json& row : aging["customers"]) {
      if (row["customer_name"] == name) return row;
    }
    // A customer who is not on the report gives a null value.
    return Json();
  }
};

// The as-of date is 2026-03-31, and the due dates sit on the first and last day of the buckets
// around it.
TEST_F(AgingStatementsTest, EachBoundaryAgesIntoItsBucket) {
  const std::int64_t tenant = make_payee("Boundary Tenant", "customer");
  // For instance 2026-03-01 is 30 days before the as-of date and still in d1_30, while 2026-02-28
  // is 31 days before and falls in d31_60. An invoice due on the date itself is 0 days overdue and
  // current.
  const struct {
    const char* due;
    const char* bucket;
    int days_overdue;
  } cases[] = {
      {"2026-03-31", "current", 0}, {"2026-03-30", "d1_30", 1},   {"2026-03-01", "d1_30", 30},
      {"2026-02-28", "d31_60", 31}, {"2026-01-30", "d31_60", 60}, {"2026-01-29", "d61_90", 61},
      {"2025-12-31", "d61_90", 90}, {"2025-12-30", "d90_plus", 91},
  };
  // Each invoice is for 10, so a bucket's total divided by 10 is the number of invoices in it.
  for (const auto& c : cases) open_invoice(tenant, c.due, 10);

  const Json answer = statement(tenant);
  ASSERT_EQ(answer["invoices"].size(), std::size(cases)) << answer.dump();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Statement lines run in invoice-date order: the oldest (last case) first.
    const Json& line = answer["invoices"][std::size(cases) - 1 - i];
    EXPECT_EQ(line["due_date"], cases[i].due);
    EXPECT_EQ(line["bucket"], cases[i].bucket) << cases[i].due;
    EXPECT_EQ(line["days_overdue"], cases[i].days_overdue) << cases[i].due;
  }
  // One invoice is current, two fall in each middle bucket and one is over 90 days, which makes 10
  // + 20 + 20 + 20 + 10 = 80. Comparing the text also requires the amounts to be written with a
  // decimal, 10.0 and not 10.
  EXPECT_EQ(answer["buckets"].dump(), R"({"current":10.0,"d1_30":20.0,"d31_60":20.0,"d61_90":20.0,"d90_plus":10.0})");
  EXPECT_EQ(answer["total_due"], 80.0);

  const Json aging = client->get("/api/reports/ar-aging?as_of=2026-03-31").json();
  EXPECT_EQ(aging["as_of"], "2026-03-31");
  EXPECT_EQ(aging["buckets"].dump(), R"(["current","d1_30","d31_60","d61_90","d90_plus"])");
  EXPECT_EQ(aging["labels"]["d90_plus"], "Over 90 days");
  // The report and the statement have to put the same invoices in the same buckets.
  EXPECT_EQ(aging_row(aging, "Boundary Tenant")["buckets"], answer["buckets"]);
  EXPECT_EQ(aging_row(aging, "Boundary Tenant")["customer_id"], tenant);
}

// Of the six invoices made here, the draft, the fully paid one and the void one must drop out,
// leaving balances of 60, 5 and 7.
TEST_F(AgingStatementsTest, OnlyOpenBalancesCountAndABadDueDateIsCurrent) {
  const std::int64_t tenant = make_payee("Mixed Tenant", "customer");
  Json draft = body("2026-01-01");
  draft["customer_id"] = tenant;
  create(draft);  // a draft never ages
  const std::int64_t partly = open_invoice(tenant, "2026-02-15", 100);
  pay(partly, 40);
  const std::int64_t paid = open_invoice(tenant, "2026-02-15", 50);
  pay(paid, 50);
  const std::int64_t voided = open_invoice(tenant, "2026-02-15", 70);
  ASSERT_EQ(client->post(path(voided, "/void"), {{"date", "2026-03-02"}}).status, 200);
  const std::int64_t unreadable = open_invoice(tenant, "2026-02-15", 5);
  // Stores a due date that is not a date by going around the API, to show that such an invoice is
  // kept and counted as current.
  get_db([&](SQLite::Database& db) { db.exec("UPDATE invoices SET due_date = 'soon' WHERE id = " + std::to_string(unreadable)); });
  // Dated after the as-of date: still listed, at today's balance.
  open_invoice(tenant, "2026-05-01", 7);

  const Json answer = statement(tenant);
  ASSERT_EQ(answer["invoices"].size(), 3u) << answer.dump();
  // The line carries the balance after payment, 100 - 40 = 60, with the 40 beside it.
  EXPECT_EQ(answer["invoices"][0]["balance"], 60.0);
  EXPECT_EQ(answer["invoices"][0]["paid"], 40.0);
  // The unreadable due date and the one after the as-of date make 5 + 7 = 12 in current.
  // 2026-02-15 is 44 days before 2026-03-31, which puts the 60 in d31_60.
  EXPECT_EQ(answer["buckets"].dump(), R"({"current":12.0,"d1_30":0.0,"d31_60":60.0,"d61_90":0.0,"d90_plus":0.0})");
  const Json row = aging_row(client->get("/api/reports/ar-aging?as_of=2026-03-31").json(), "Mixed Tenant");
  EXPECT_EQ(row["total"], 72.0) << row.dump();
}

TEST_F(AgingStatementsTest, CustomersSortByNameAndNoCustomerGroupsTogether) {
  const std::int64_t zed = make_payee("zed Rentals", "customer");
  const std::int64_t abe = make_payee("Abe Rentals", "customer");
  open_invoice(zed, "2026-03-01", 1);
  open_invoice(abe, "2026-03-01", 2);
  for (int i = 0; i < 2; ++i) {
    // The invoices are created for a real customer and then detached in the table. The two of 3
    // have to form a single group of 6, leaving that customer's own invoice of 2 where it was.
    const std::int64_t id = open_invoice(abe, "2026-03-01", 3);
    get_db([&](SQLite::Database& db) { db.exec("UPDATE invoices SET customer_id = NULL WHERE id = " + std::to_string(id)); });
  }
  const Json aging = client->get("/api/reports/ar-aging?as_of=2026-03-31").json();
  std::vector<std::string> names;
  for (const Json& row : aging["customers"]) names.push_back(row["customer_name"]);
  // Gives the position of a name in the list. Comparing positions leaves room for customers from
  // other tests in between.
  const auto at = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
  EXPECT_LT(at("(no customer)"), at("Abe Rentals"));
  EXPECT_LT(at("Abe Rentals"), at("zed Rentals"));
  EXPECT_EQ(std::count(names.begin(), names.end(), "(no customer)"), 1);
  EXPECT_EQ(aging_row(aging, "(no customer)")["total"], 6.0);
  EXPECT_TRUE(aging_row(aging, "(no customer)")["customer_id"].is_null());
  // The grand total covers everyone in the shared books, so it is checked against the sum of the
  // rows and not a fixed figure.
  double sum = 0;
  for (const Json& row : aging["customers"]) sum += row["total"].get<double>();
  EXPECT_DOUBLE_EQ(aging["grand_total"].get<double>(), sum);
}

TEST_F(AgingStatementsTest, RefusalsAndMissingDocuments) {
  // The API paths answer with a JSON error, while the print paths answer with plain text that has
  // no final full stop.
  const struct {
    const char* path;
    int status;
    const char* answer;
  } cases[] = {
      {"/api/reports/ar-aging?as_of=2026-02-30", 400, "Invalid date '2026-02-30' — expected YYYY-MM-DD."},
      {"/api/statements/1?as_of=tomorrow", 400, "Invalid date 'tomorrow' — expected YYYY-MM-DD."},
      {"/api/statements/99999", 404, "Customer not found."},
      {"/statements/99999/print", 404, "Customer not found"},
      {"/invoices/99999/print", 404, "Invoice not found"},
  };
  for (const auto& c : cases) {
    const Reply reply = client->get(c.path);
    EXPECT_EQ(reply.status, c.status) << c.path;
    // Tells the two kinds of answer apart by whether the body parses to an object.
    if (reply.json().is_object()) {
      EXPECT_EQ(reply.json()["error"], c.answer) << c.path;
    } else {
      EXPECT_EQ(reply.body, c.answer) << c.path;
      // rfind with position 0 only matches at the start, so a charset after the type is allowed.
      EXPECT_EQ(reply.header("content-type").rfind("text/plain", 0), 0u) << c.path;
    }
  }
  // The HTML page still opens with its heading for a date that the API refuses.
  const Reply page = client->get("/reports/ar-aging?as_of=2026-02-30");
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("Accounts receivable aging"), std::string::npos);
}

TEST_F(AgingStatementsTest, AStatementWithNothingOpenIsEmpty) {
  // A payee who is only a vendor still gets a statement, with no invoices and 0 due, where an
  // unknown id gets a 404.
  const std::int64_t vendor = make_payee("Only A Vendor", "vendor");
  const Json answer = statement(vendor);
  EXPECT_EQ(answer["customer_name"], "Only A Vendor");
  EXPECT_TRUE(answer["invoices"].empty());
  EXPECT_EQ(answer["total_due"], 0.0);
}

TEST_F(AgingStatementsTest, PrintedPagesCarryLetterheadAddressAndDisplayDates) {
  // The address mixes padded, blank and empty parts to show that the printed page trims them and
  // leaves out what is empty.
  const Reply made = client->post("/api/payees", {{"name", "Print Tenant"},
                                                   {"role", "customer"},
                                                   {"contact", "Pat Doe"},
                                                   {"addr1", " 4 Oak St "},
                                                   {"addr2", "  "},
                                                   {"city", ""},
                                                   {"state", "KY"},
                                                   {"zip", "40202"}});
  ASSERT_EQ(made.status, 200) << made.body;
  const std::int64_t tenant = made.json()["id"];
  const std::int64_t id = open_invoice(tenant, "2026-02-10", 1234.5, "PR-7");
  pay(id, 200);
  // With this invoice of 1 beside the 1,034.50 left on the first, the statement's total becomes
  // 1,035.50. Both are more than 30 days overdue on 2026-03-31.
  const std::int64_t unnumbered = open_invoice(tenant, "2026-02-11", 1);
  // Blanks the stored number, so that the statement has to fall back on # and the invoice's id.
  get_db([&](SQLite::Database& db) {
    db.exec("UPDATE invoices SET invoice_number = '' WHERE id = " + std::to_string(unnumbered));
  });

  const std::string invoice = client->get("/invoices/" + std::to_string(id) + "/print").body;
  // The empty city leaves "KY 40202" without a leading comma, the street loses its spaces, and the
  // dates follow the MM/DD/YYYY setting from the profile. 1,234.50 less the payment of 200 is
  // 1,034.50.
  for (const char* shown : {"Maple Lets", "9 Elm Row", "Dayton, OH 45402", "Invoice PR-7", "Print Tenant",
                            "Attn: Pat Doe", "<div>4 Oak St</div>", "<div>KY 40202</div>", "02/10/2026", "1,234.50",
                            "1,034.50", "03/01/2026", "no-print"}) {
    EXPECT_NE(invoice.find(shown), std::string::npos) << shown << "\n" << invoice;
  }
  EXPECT_EQ(invoice.find("<div></div>"), std::string::npos) << "a blank address line is skipped";
  // Shows that the word is missing from an ordinary invoice, which gives meaning to finding it on
  // the void one below.
  EXPECT_EQ(invoice.find("VOID"), std::string::npos);

  const std::string printed = client->get("/statements/" + std::to_string(tenant) + "/print?as_of=2026-03-31").body;
  const std::vector<std::string> statement_shows{"Maple Lets", "Print Tenant", "KY 40202", "03/31/2026", "PR-7",
                                                 "#" + std::to_string(unnumbered), "1,034.50", "1,035.50", "31–60 days"};
  for (const std::string& shown : statement_shows) {
    EXPECT_NE(printed.find(shown), std::string::npos) << shown << "\n" << printed;
  }

  const std::int64_t voided = open_invoice(tenant, "2026-02-12", 80, "PR-V");
  ASSERT_EQ(client->post(path(voided, "/void"), {{"date", "2026-03-05"}}).status, 200);
  const std::string void_page = client->get("/invoices/" + std::to_string(voided) + "/print").body;
  EXPECT_NE(void_page.find("VOID"), std::string::npos);
  // A void invoice prints a balance of 0.00 although it was issued for 80.
  EXPECT_NE(void_page.find("Balance due</td><td class=\"num\">0.00"), std::string::npos) << void_page;
}

// As it stood on a date, a statement lists what the customer owed that day:
// invoices posted by then and not yet voided, less the payments made by then,
// so its amount due is the customer's receivable in the ledger on that date.
TEST_F(AgingStatementsTest, AStatementAsItStoodIsTheCustomersReceivableThatDay) {
  const std::int64_t tenant = make_payee("History Tenant", "customer");
  // Unlike open_invoice, this keeps the due date that body() supplies, as only the invoice date
  // matters in this test.
  const auto issue = [&](const std::string& date, int rate) {
    Json draft = body(date, 1, rate);
    draft["customer_id"] = tenant;
    const std::int64_t id = create(draft);
    EXPECT_EQ(client->post(path(id, "/finalize")).status, 200);
    return id;
  };
  // Takes its own date because pay() always uses the same one, and this test depends on when each
  // payment was made.
  const auto pay_on = [&](std::int64_t id, const std::string& date, int amount) {
    const Reply reply = client->post(path(id, "/payments"), {{"paid_date", date}, {"amount", amount}, {"bank_account_id", checking}});
    ASSERT_EQ(reply.status, 200) << reply.body;
  };
  const std::int64_t settled = issue("2026-01-10", 100);
  pay_on(settled, "2026-01-20", 30);
  pay_on(settled, "2026-02-15", 70);
  const std::int64_t voided = issue("2026-02-01", 200);
  ASSERT_EQ(client->post(path(voided, "/void"), {{"date", "2026-02-20"}}).status, 200);
  issue("2026-03-05", 50);

  // The customer's receivable: the A/R lines of the entries of their invoices.
  const auto receivable_on = [&](const std::string& date) {
    // Works out the receivable from the ledger, independently of the statement code: debits less
    // credits on the receivable account, over the entries that issued, voided or paid this
    // customer's invoices. Dates are stored as year-month-day text, so comparing them as text
    // follows the calendar. COALESCE gives 0 for a day before the first entry.
    return get_db([&](SQLite::Database& db) {
      SQLite::Statement query(db,
                              "SELECT COALESCE(SUM(l.debit - l.credit), 0) FROM transaction_lines l "
                              "JOIN transactions t ON t.id = l.transaction_id WHERE l.account_id = ?1 AND t.date <= ?2 "
                              "AND t.id IN (SELECT txn_id FROM invoices WHERE customer_id = ?3 "
                              "UNION SELECT void_txn_id FROM invoices WHERE customer_id = ?3 "
                              "UNION SELECT p.txn_id FROM invoice_payments p JOIN invoices i ON i.id = p.invoice_id "
                              "WHERE i.customer_id = ?3)");
      query.bind(1, receivable);
      query.bind(2, date);
      query.bind(3, tenant);
      // A sum without grouping returns exactly one row, so a single step is enough.
      query.executeStep();
      // The ledger holds whole cents, and the statement's figures are in units.
      return query.getColumn(0).getInt64() / 100.0;
    });
  };
  // On 2026-01-31 the first invoice stands at 100 - 30 = 70, and by 2026-02-10 the 200 has joined
  // it. By 2026-02-28 the remaining 70 is paid and the 200 void, so nothing is due, and the 50
  // issued in March is all that is left at the end.
  const struct {
    const char* date;
    double due;
    std::vector<double> balances;
  } cases[] = {
      {"2026-01-09", 0, {}}, {"2026-01-31", 70, {70}}, {"2026-02-10", 270, {70, 200}},
      {"2026-02-28", 0, {}}, {"2026-03-31", 50, {50}},
  };
  for (const auto& c : cases) {
    const Json stood = statement(tenant, std::string(c.date) + "&view=as-it-stood");
    EXPECT_EQ(stood["view"], "as-it-stood");
    EXPECT_EQ(stood["total_due"], c.due) << c.date;
    EXPECT_EQ(stood["total_due"], receivable_on(c.date)) << c.date;
    // The balances are compared one by one, so a right total made up of the wrong invoices still
    // fails.
    std::vector<double> balances;
    for (const Json& i : stood["invoices"]) balances.push_back(i["balance"]);
    EXPECT_EQ(balances, c.balances) << c.date;
  }
  const Json early = statement(tenant, "2026-02-10&view=as-it-stood");
  // Only the January payment counts on 2026-02-10; the 70 paid five days later is not yet there.
  EXPECT_EQ(early["invoices"][0]["paid"], 30.0);
  // Open today lists only what is open now, whatever the date.
  const Json today = statement(tenant, "2026-01-31");
  // This is the view used when the request names none.
  EXPECT_EQ(today["view"], "open-today");
  EXPECT_EQ(today["total_due"], 50.0);
  const std::string printed = client->get("/statements/" + std::to_string(tenant) + "/print?as_of=2026-02-10&view=as-it-stood").body;
  EXPECT_NE(printed.find("as it stood on that date"), std::string::npos);
  EXPECT_NE(printed.find("270.00"), std::string::npos) << printed;
  // The printed page and the email text have to take the view as well, and show the same 270.00.
  const Reply mail = client->get("/api/statements/" + std::to_string(tenant) + "/email?as_of=2026-02-10&view=as-it-stood");
  ASSERT_EQ(mail.status, 200) << mail.body;
  EXPECT_NE(mail.json()["text"].get<std::string>().find("270.00"), std::string::npos) << mail.body;
}

}  // namespace
}  // namespace quilby::test
