// The payables reports through the real server: the 1099 totals by payment
// date against the threshold, the payments recorded outside bills with their
// refusals and audit rows, the recipient statement, AP aging and the cash
// requirements windows.

#include <SQLiteCpp/Statement.h>

#include <chrono>

#include "payables_suite.h"
#include "vault/get_db.h"

namespace quilby::test {
namespace {

// The cases share one set of books and run in the order written. The first expects exactly three
// flagged vendors, so it must run before the second adds Flagged Painter. The third expects only
// its own bills to be open, which holds because the first pays its bills in full.
class PayablesReportsApiTest : public PayablesSuite<PayablesReportsApiTest> {
 protected:
  static void SetUpTestSuite() { open_books("Payables reports"); }

  // The address is the same for each payee; the printed statement is checked for its street line.
  // A reply without an id gives 0.
  static std::int64_t payee(const std::string& name, bool is_1099, const std::string& tax_id = "") {
    const Reply reply = client->post("/api/payees", {{"name", name}, {"role", "vendor"}, {"is_1099", is_1099},
                                                      {"tax_id", tax_id}, {"addr1", "1 Main St"}, {"city", "Springfield"}});
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json().value("id", std::int64_t{0});
  }

  // An approved bill of `vendor`, paid `paid` on `paid_on` when that is given.
  static std::int64_t paid_bill(std::int64_t vendor, const std::string& date, const Json& amount,
                                const std::string& due = "", const std::string& paid_on = "", const Json& paid = nullptr) {
    // One line on 6900, so the bill's total is the amount passed in.
    Json body = bill(date, {{"6900", amount}});
    body["vendor_id"] = vendor;
    if (!due.empty()) body["due_date"] = due;
    const std::int64_t id = create(body);
    approve(id);
    if (!paid_on.empty()) {
      const Reply reply = client->post(path(id) + "/payments",
                                       {{"paid_date", paid_on}, {"amount", paid}, {"bank_account_id", account("1000")}});
      // A fatal ASSERT cannot be used in a function that returns a value, so a failed payment is
      // reported here and the case goes on.
      EXPECT_EQ(reply.status, 200) << reply.body;
    }
    return id;
  }

  static Reply record(const Json& body) { return client->post("/api/1099-payments", body); }

  // Gives null for a name that is not listed, so comparing the result with an expected row fails.
  static Json vendor_of(const Json& report, const std::string& name) {
    for (const Json& vendor : report["vendors"]) {
      if (vendor["vendor_name"] == name) return vendor;
    }
    return nullptr;
  }
};

TEST_F(PayablesReportsApiTest, TheYearsCashAgainstTheThreshold) {
  // The tax id is padded here and expected trimmed in the report row.
  const std::int64_t joe = payee("Joe Contractor", true, " 987-65-4321 ");
  const std::int64_t zed = payee("zed handyman", true);
  // Flagged but never paid: still listed, with 0.00. The vendor after it is not flagged and has to
  // stay off the report.
  payee("Idle Contractor", true);
  payee("Ordinary Vendor", false);
  paid_bill(joe, "2026-02-01", 400, "", "2026-02-15", 400);
  // The date is sent as "date" here and as "paid_date" in the next case; the endpoint takes either
  // key. With the bill payment this makes 400.00 + 200.00 = 600.00, exactly the threshold.
  ASSERT_EQ(record({{"vendor_id", joe}, {"date", "2026-06-30"}, {"amount", "200.00"}, {"memo", " cash "}}).status, 200);
  // One cent below the threshold, so the row must not be reportable.
  paid_bill(zed, "2025-12-20", 599.99, "", "2026-01-05", 599.99);  // a December bill paid in January
  paid_bill(zed, "2026-03-01", 50, "", "2027-01-02", 50);          // paid the year after

  const Json report = client->get("/api/reports/1099?year=2026").json();
  EXPECT_EQ(report["threshold"], 600.0);
  std::vector<std::string> names;
  for (const Json& vendor : report["vendors"]) names.push_back(vendor["vendor_name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"Idle Contractor", "Joe Contractor", "zed handyman"}));
  // Reaching the threshold is enough: 60000 cents against 600.00 gives reportable true. Bill
  // payments and other payments are kept apart and added up in paid.
  EXPECT_EQ(vendor_of(report, "Joe Contractor"),
            Json({{"vendor_id", joe}, {"vendor_name", "Joe Contractor"}, {"tax_id", "987-65-4321"}, {"bill_paid", 400.0},
                  {"other_paid", 200.0}, {"paid", 600.0}, {"paid_cents", 60000}, {"reportable", true},
                  {"missing_tax_id", false}}));
  const Json zed_row = vendor_of(report, "zed handyman");
  EXPECT_EQ(zed_row["paid_cents"], 59999);
  EXPECT_EQ(zed_row["reportable"], false);
  EXPECT_EQ(zed_row["missing_tax_id"], true);
  EXPECT_EQ(vendor_of(report, "Idle Contractor")["paid"], 0.0);
  // 600.00 for Joe and 599.99 for zed; the 50.00 paid in 2027 is left out.
  EXPECT_EQ(report["total"], 1199.99);
  // The December 2025 bill does not count for 2025, because the year is taken from the payment
  // date.
  EXPECT_EQ(client->get("/api/reports/1099?year=2025").json()["total"], 0.0);
  const Reply bad_year = client->get("/api/reports/1099?year=twenty");
  EXPECT_EQ(bad_year.status, 400);
  EXPECT_EQ(bad_year.json()["error"], "Invalid year.");

  // The statement prints the payer's details from this profile, so it has to be saved before the
  // page is requested.
  ASSERT_EQ(client->put("/api/company/profile", {{"company_name", "Maple Rentals LLC"}, {"tax_id", "12-3456789"},
                                                  {"phone", "555-0100"}}).status, 200);
  const Reply statement = client->get("/reports/1099/" + std::to_string(joe) + "/print?year=2026");
  ASSERT_EQ(statement.status, 200) << statement.body;
  // The payer's number is shown in full, while the recipient's shows only its last four digits.
  for (const char* shown : {"Maple Rentals LLC", "12-3456789", "555-0100", "***-**-4321", "$600.00", "Joe Contractor",
                            "1 Main St"}) {
    EXPECT_NE(statement.body.find(shown), std::string::npos) << shown;
  }
  EXPECT_EQ(statement.body.find("987-65-4321"), std::string::npos) << "the recipient's TIN is masked";
  // Takes the current year from the system clock in UTC and subtracts one.
  const std::string previous = std::to_string(
      static_cast<int>(std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())).year()) - 1);
  // The whole pages are compared, so the default year has to give the same output as naming that
  // year.
  EXPECT_EQ(client->get("/reports/1099/" + std::to_string(joe) + "/print").body,
            client->get("/reports/1099/" + std::to_string(joe) + "/print?year=" + previous).body)
      << "without a year: the previous calendar year";
  // The suite's own vendor exists but is not flagged, so the page answers 404 in plain text.
  const Reply not_flagged = client->get("/reports/1099/" + std::to_string(vendor_id) + "/print");
  EXPECT_EQ(not_flagged.status, 404);
  EXPECT_EQ(not_flagged.body, "Not a 1099 vendor");
}

TEST_F(PayablesReportsApiTest, NonBillPaymentsAreCheckedInOrderAndAudited) {
  const std::int64_t flagged = payee("Flagged Painter", true);
  const std::int64_t plain = payee("Plain Supplier", false);
  struct Case {
    Json body;
    std::string error;
  };
  // Each row spoils one thing and keeps the rest valid, so the expected sentence shows which check
  // refused it. The unflagged vendor is refused even though its date and amount are good.
  const std::vector<Case> cases = {
      {{{"vendor_id", "x"}, {"paid_date", "2026-01-01"}, {"amount", 10}}, "A vendor is required."},
      {{{"vendor_id", 999999}, {"paid_date", "2026-01-01"}, {"amount", 10}}, "Unknown vendor."},
      {{{"vendor_id", plain}, {"paid_date", "2026-01-01"}, {"amount", 10}},
       "\"Plain Supplier\" is not flagged as a 1099 vendor. Tick \"1099 contractor\" on the vendor first, so this "
       "payment cannot end up invisible on the report."},
      {{{"vendor_id", flagged}, {"amount", 10}}, "Invalid date '' — expected YYYY-MM-DD."},
      {{{"vendor_id", flagged}, {"paid_date", "2026-02-30"}, {"amount", 10}}, "Invalid date '2026-02-30' — expected YYYY-MM-DD."},
      {{{"vendor_id", flagged}, {"paid_date", "2026-01-01"}, {"amount", "ten"}}, "Invalid amount 'ten'."},
      {{{"vendor_id", flagged}, {"paid_date", "2026-01-01"}, {"amount", 0}}, "The amount must be greater than zero."},
  };
  for (const Case& c : cases) {
    const Reply reply = record(c.body);
    EXPECT_EQ(reply.status, 400) << c.body;
    EXPECT_EQ(reply.json()["error"], c.error) << c.body;
  }
  const Reply made = record({{"vendor_id", flagged}, {"paid_date", "2026-04-01"}, {"amount", 1250}, {"memo", " ladder "}});
  ASSERT_EQ(made.status, 200) << made.body;
  const std::int64_t id = made.json()["id"];
  // Filtered by vendor, so payments recorded for others in the shared books do not appear. The
  // memo comes back trimmed.
  const Json listed = client->get("/api/1099-payments?vendor_id=" + std::to_string(flagged)).json();
  EXPECT_EQ(listed, Json::array({{{"id", id}, {"vendor_id", flagged}, {"vendor_name", "Flagged Painter"},
                                  {"paid_date", "2026-04-01"}, {"amount", 1250.0}, {"memo", "ladder"}}}));
  EXPECT_EQ(client->del("/api/1099-payments/" + std::to_string(id)).status, 200);
  // The second delete finds nothing, which shows that the first one removed the row.
  const Reply again = client->del("/api/1099-payments/" + std::to_string(id));
  EXPECT_EQ(again.status, 404);
  EXPECT_EQ(again.json()["error"], "Entry not found.");
  // The raw text is searched, so the rows may stand anywhere among the latest 50. Amounts in the
  // log have a thousands separator, and recording says "on" the date where removing says "of".
  const std::string audit = client->get("/api/audit-log?limit=50").body;
  EXPECT_NE(audit.find("Recorded non-bill 1099 payment 1,250.00 to Flagged Painter on 2026-04-01"), std::string::npos);
  EXPECT_NE(audit.find("Removed non-bill 1099 payment 1,250.00 to Flagged Painter of 2026-04-01"), std::string::npos);
}

// Open bills seen from 2026-03-10: AP aging by vendor at today's balances,
// and the cash windows with a credited bill at what is still owed.
TEST_F(PayablesReportsApiTest, AgingAndCashRequirementsOfTheOpenBills) {
  const std::int64_t river = payee("River Roofing", false);
  const std::int64_t alpha = payee("alpha Electric", false);
  // Due one day before the report date, so it is overdue.
  paid_bill(river, "2026-01-01", 100, "2026-03-09");
  // Due on the report date itself, which counts as this week and not as overdue. 200.00 less the
  // 50.00 paid leaves 150.00.
  paid_bill(river, "2026-01-01", 200, "2026-03-10", "2026-02-01", 50);
  // Seven days ahead is the last day of the week window; the next bill, at eight days, falls into
  // d30.
  paid_bill(alpha, "2026-01-01", 300, "2026-03-17");
  paid_bill(alpha, "2026-01-01", 400, "2026-03-18");
  // Thirty days ahead is the last day of d30; the next bill, at thirty-one days, falls into later.
  paid_bill(alpha, "2026-01-01", 500, "2026-04-09");
  const std::int64_t credited = paid_bill(river, "2026-01-01", 500, "2026-04-10");
  paid_bill(river, "2025-10-01", 80, "2025-11-01", "2026-01-02", 80);  // paid in full: not listed
  get_db([&](SQLite::Database& db) {
    // Only the bill's credited sum is set, 200.00 in cents, so 300.00 of the 500.00 is still owed.
    SQLite::Statement credit(db, "UPDATE bills SET amount_credited_cents = 20000 WHERE id = ?");
    credit.bind(1, credited);
    credit.exec();
  });

  const Json cash = client->get("/api/reports/cash-requirements?as_of=2026-03-10").json();
  EXPECT_EQ(cash["buckets"], Json::array({"overdue", "week", "d30", "later"}));
  EXPECT_EQ(cash["labels"]["week"], "Due this week");
  // Keeps the order of the items, so the checks below also pin how each window is sorted.
  const auto balances = [&](const char* key) {
    std::vector<double> shown;
    for (const Json& item : cash["sections"][key]["items"]) shown.push_back(item["balance"]);
    return shown;
  };
  EXPECT_EQ(balances("overdue"), (std::vector<double>{100}));
  // River's bill due on 03-10 comes before alpha's due on 03-17, so the items are not sorted by
  // vendor name.
  EXPECT_EQ(balances("week"), (std::vector<double>{150, 300}));
  EXPECT_EQ(balances("d30"), (std::vector<double>{400, 500}));
  EXPECT_EQ(balances("later"), (std::vector<double>{300}));
  EXPECT_EQ(cash["sections"]["week"]["total"], 450.0);
  // 100 + 450 + 900 + 300 over the four windows; the aging below has to reach the same total from
  // the same bills.
  EXPECT_EQ(cash["grand_total"], 1750.0);

  const Json aging = client->get("/api/reports/ap-aging?as_of=2026-03-10").json();
  ASSERT_EQ(aging["vendors"].size(), 2u) << aging;
  // Names are sorted without regard to case; by plain character codes "River Roofing" would come
  // first.
  EXPECT_EQ(aging["vendors"][0]["vendor_name"], "alpha Electric");
  EXPECT_EQ(aging["vendors"][0]["total"], 1200.0);
  // Only the bill one day past due is in this bucket; the 150.00 due on the report date is not
  // late yet.
  EXPECT_EQ(aging["vendors"][1]["buckets"]["d1_30"], 100.0);
  // 100 + 150 + 300 for River.
  EXPECT_EQ(aging["vendors"][1]["total"], 550.0) << "the credited bill ages at 300.00";
  EXPECT_EQ(aging["grand_total"], 1750.0);
  // The API refuses a date it cannot read, while the page below falls back to today.
  const Reply bad = client->get("/api/reports/ap-aging?as_of=soon");
  EXPECT_EQ(bad.status, 400);
  EXPECT_EQ(bad.json()["error"], "Invalid date 'soon' — expected YYYY-MM-DD.");

  const Reply page = client->get("/reports/cash-requirements?as_of=soon");
  EXPECT_EQ(page.status, 200) << "a page takes today for an unreadable date";
  EXPECT_NE(client->get("/reports/ap-aging?as_of=2026-03-10").body.find("River Roofing"), std::string::npos);
}

// As it stood on a date, each aging is the control account's balance on the
// balance sheet of that date: documents posted by then, not voided by then,
// less what was paid and credited by then.
TEST_F(PayablesReportsApiTest, AgingAsItStoodTiesToTheControlAccounts) {
  const std::int64_t roofer = payee("Stood Roofer", false);
  // Together the three bills change the amount owed between the dates checked below. On 03-12 they
  // add 300 + 200 = 500. By 04-30 the 100 paid and the voided 200 are gone, which leaves 200. On
  // 05-01 the new 50 makes it 250, since it is not paid until the next day.
  const std::int64_t early = paid_bill(roofer, "2027-02-01", 300, "2027-02-28", "2027-03-15", 100);
  const std::int64_t later = paid_bill(roofer, "2027-03-10", 200, "2027-04-09");
  ASSERT_EQ(client->post(path(later) + "/void", {{"date", "2027-04-20"}}).status, 200);
  paid_bill(roofer, "2027-05-01", 50, "2027-05-31", "2027-05-02", 50);
  (void)early;

  const Reply customer = client->post("/api/payees", {{"name", "Stood Tenant"}, {"role", "customer"}});
  ASSERT_EQ(customer.status, 200);
  const Reply invoice = client->post("/api/invoices", {{"customer_id", customer.json()["id"]}, {"invoice_date", "2027-02-01"},
                                                       {"due_date", "2027-02-15"},
                                                       {"lines", {{{"description", "Rent"}, {"qty", 1}, {"rate", 1200},
                                                                   {"income_account_id", account("4000")}}}}});
  ASSERT_EQ(invoice.status, 200) << invoice.body;
  // The id is a number, so dump() gives bare digits that fit into the path.
  const std::string invoice_path = "/api/invoices/" + invoice.json()["id"].dump();
  // The invoice has to be finalized before the payment is recorded.
  ASSERT_EQ(client->post(invoice_path + "/finalize").status, 200);
  // Leaves 500.00 of the 1200.00 owed, but only from 03-20 on.
  ASSERT_EQ(client->post(invoice_path + "/payments", {{"paid_date", "2027-03-20"}, {"amount", 700},
                                                      {"bank_account_id", account("1000")}}).status, 200);

  // Looks on both sides of the sheet, because payables is a liability and receivables an asset. An
  // account without a row counts as 0.
  const auto control = [&](const std::string& date, const std::string& code) {
    const Json sheet = client->get("/api/reports/balance-sheet?date=" + date).json();
    for (const char* side : {"assets", "liabilities"}) {
      for (const Json& row : sheet[side]) {
        if (row["code"] == code) return row["balance"].get<double>();
      }
    }
    return 0.0;
  };
  // Books of earlier tests hold other open bills; this test's dates come after them all.
  const auto earlier_ap = control("2027-01-31", "2000");
  // The dates fall before the first payment and the void, after both, and on the day the last bill
  // is posted but not yet paid.
  for (const std::string date : {"2027-03-12", "2027-04-30", "2027-05-01"}) {
    const Json ap = client->get("/api/reports/ap-aging?view=as-it-stood&as_of=" + date).json();
    const Json ar = client->get("/api/reports/ar-aging?view=as-it-stood&as_of=" + date).json();
    EXPECT_DOUBLE_EQ(ap["grand_total"].get<double>(), control(date, "2000")) << date;
    EXPECT_DOUBLE_EQ(ar["grand_total"].get<double>(), control(date, "1100")) << date;
    // Without this, two figures that both missed this case's bills would still agree with each
    // other.
    EXPECT_GT(ap["grand_total"].get<double>(), earlier_ap) << date;
  }
  // Indexing the first customer relies on this being the only invoice in the suite's books.
  const Json stood = client->get("/api/reports/ar-aging?view=as-it-stood&as_of=2027-03-12").json();
  EXPECT_EQ(stood["customers"][0]["total"], 1200.0) << "the payment of 03-20 had not come yet";
  // Without the view parameter as_of does not turn balances back: 1200.00 less the 700.00 paid on
  // 03-20 gives 500.00 even for 03-12.
  EXPECT_EQ(client->get("/api/reports/ar-aging?as_of=2027-03-12").json()["grand_total"], 500.0)
      << "open today: the balance as it is now";
}

}  // namespace
}  // namespace quilby::test
