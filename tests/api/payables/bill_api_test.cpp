/*
 * Takes vendor bills through the API, from refused bodies and editable drafts to approval, which
 * posts a ledger entry, and on to balances and list filters. The suite's helpers build a body,
 * create the draft, approve it and read back the bill or the entry, and several cases chain them
 * in that order. The segment rule, account names and paid amounts are set by SQL in the working
 * database. All cases share one company, so counts and balances are compared with values read
 * beforehand instead of fixed totals.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include "payables_suite.h"
#include "vault/get_db.h"

namespace quilby::test {
namespace {

class BillApiTest : public PayablesSuite<BillApiTest> {
 protected:
  static void SetUpTestSuite() { open_books("Bills"); }
  // Resets the two settings that would make later cases fail: closed books refuse an approval and
  // a required segment refuses untagged drafts. It also runs after a failed ASSERT, so the cases
  // need not undo either one themselves.
  void TearDown() override {
    client->post("/api/book-close", {{"closed_through", ""}});
    require_segment(0);
  }

  // Takes 1 to demand a segment on bills and 0 to lift the rule again. The requests that follow
  // are judged by the new value.
  static void require_segment(int on) {
    get_db([&](SQLite::Database& db) {
      SQLite::Statement update(db, "UPDATE company_profile SET segment_required = ?");
      update.bind(1, on);
      update.exec();
    });
  }

  // Counts at most the 1000 bills it asks for, so a before and after comparison means something
  // only while the company holds fewer.
  static std::size_t bill_count() { return client->get("/api/bills?limit=1000").json().size(); }
};

TEST_F(BillApiTest, RefusesEachInvalidBodyWithItsSentenceAndWritesNothing) {
  const Json good = bill("2026-03-01", {{"6080", 10}});
  // Copies the valid body and replaces one field, so a refusal can be traced to that field alone.
  auto with = [&](const char* key, const Json& value) {
    Json body = good;
    body[key] = value;
    return body;
  };
  auto with_line = [&](const char* key, const Json& value) {
    Json body = good;
    body["lines"][0][key] = value;
    return body;
  };
  Json without_date = good;
  without_date.erase("bill_date");
  Json without_vendor = good;
  without_vendor.erase("vendor_id");
  Json second_line_unaccounted = good;
  second_line_unaccounted["lines"].push_back({{"amount", 5}});
  // Breaks the vendor and the date together. Only the date is reported, which fixes the order of
  // the checks: date before vendor.
  Json bad_date_and_vendor = with("vendor_id", "acme");
  bad_date_and_vendor["bill_date"] = "x";

  // The values sit on the edges of the checks. 2026-02-30 has the right form but is no calendar
  // day, a date sent as a number counts as missing rather than invalid, and 1e30 is a number but
  // too large for an amount.
  const struct {
    const char* name;
    Json body;
    int status;
    std::string error;
  } cases[] = {
      {"not an object", Json::array({1}), 400, "Invalid request body (expected a JSON object)."},
      {"no date", without_date, 400, "A bill date is required."},
      {"date not text", with("bill_date", 20260301), 400, "A bill date is required."},
      {"impossible date", with("bill_date", "2026-02-30"), 400,
       "Invalid bill date '2026-02-30' — expected YYYY-MM-DD."},
      {"bad due date", with("due_date", "soon"), 400, "Invalid due date 'soon' — expected YYYY-MM-DD."},
      {"due before date", with("due_date", "2026-02-28"), 400, "The due date cannot be before the bill date."},
      {"no vendor", without_vendor, 400, "A vendor is required."},
      {"vendor zero", with("vendor_id", 0), 400, "A vendor is required."},
      {"vendor not a number", with("vendor_id", "acme"), 400, "Invalid vendor_id 'acme'."},
      {"no lines", with("lines", Json::array()), 400, "A bill needs at least one line item."},
      {"line not an object", with("lines", Json::array({5})), 400, "Line 1 is malformed."},
      {"line without account", second_line_unaccounted, 400, "Line 2 needs an expense account."},
      {"account not a number", with_line("expense_account_id", "x"), 400,
       "Line 1 has an invalid expense_account_id 'x'."},
      {"amount boolean", with_line("amount", true), 400, "Line 1 amount must be a number."},
      {"amount text", with_line("amount", "12a"), 400, "Line 1 has an invalid amount '12a'."},
      {"amount negative", with_line("amount", "-1"), 400, "Line 1 amount must not be negative."},
      {"amount beyond range", with_line("amount", "1e30"), 400, "Line 1 has an invalid amount '1e30'."},
      {"unknown account", with_line("expense_account_id", 999999), 400, "Unknown or inactive account id(s): [999999]."},
      {"unknown vendor", with("vendor_id", 999999), 400, "Unknown vendor."},
      {"first failure wins", bad_date_and_vendor, 400,
       "Invalid bill date 'x' — expected YYYY-MM-DD."},
  };
  // One count around the whole loop is enough, because a bill stored by any of the refused bodies
  // would raise it.
  const std::size_t before = bill_count();
  for (const auto& c : cases) {
    const Reply reply = client->post("/api/bills", c.body);
    EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body;
    EXPECT_EQ(reply.json().value("error", ""), c.error) << c.name;
  }
  EXPECT_EQ(bill_count(), before);
}

TEST_F(BillApiTest, DraftKeepsTheVendorsNumberAndDerivesTheDueDate) {
  // 120.004 is rounded to 120.00, so the total is 12000 + 3000 = 15000 cents. The number, terms
  // and memo are padded with spaces and must come back trimmed, and the compact date comes back
  // with hyphens.
  Json body = bill("20260131", {{"6080", "120.004"}, {"6010", 30}}, "  A-17 ");
  // These terms put the due date 30 days after the bill date: from 2026-01-31, 28 days reach the
  // end of February and two more give 2026-03-02.
  body["terms"] = " Net 30 ";
  body["memo"] = " March service ";
  const std::int64_t id = create(body);
  const std::int64_t same_number = create(bill("2026-01-31", {{"6010", 1}}, "A-17"));
  EXPECT_NE(same_number, 0) << "two bills may carry the same number";

  Json got = detail(id);
  EXPECT_EQ(got["bill_number"], "A-17");
  EXPECT_EQ(got["bill_date"], "2026-01-31");
  EXPECT_EQ(got["due_date"], "2026-03-02");
  EXPECT_EQ(got["terms"], "Net 30");
  EXPECT_EQ(got["memo"], "March service");
  EXPECT_EQ(got["status"], "draft");
  EXPECT_EQ(got["derived_status"], "draft");
  EXPECT_EQ(got["vendor_name"], "Acme Plumbing");
  EXPECT_EQ(got["total_cents"], 15000);
  EXPECT_EQ(got["total"], 150.0);
  EXPECT_TRUE(got["txn_id"].is_null());
  ASSERT_EQ(got["lines"].size(), 2u);
  EXPECT_EQ(got["lines"][0]["amount"], 120.0);
  EXPECT_EQ(got["lines"][0]["account_code"], "6080");
  EXPECT_EQ(got["lines"][1]["account_name"], "Utilities");

  // Sets no terms of its own, and the due date comes out as the bill date. Its single line
  // replaces both earlier ones instead of joining them, so the total is 40.00 and not 190.00.
  Json edit = bill("2026-02-01", {{"6010", 40}}, "   ");
  Reply reply = client->put(path(id), edit);
  ASSERT_EQ(reply.status, 200) << reply.body;
  got = detail(id);
  EXPECT_EQ(got["bill_number"], "") << "a blank number on edit removes it";
  EXPECT_EQ(got["due_date"], "2026-02-01");
  EXPECT_EQ(got["lines"].size(), 1u);
  EXPECT_EQ(got["total"], 40.0);

  // Has to be read before the delete below, which writes a newer audit row of its own.
  const Json newest = client->get("/api/audit-log?limit=1").json()[0];
  EXPECT_EQ(newest["summary"], "Edited draft bill (40.00)");
  // The detail holds the bill as readable text: the old lines with their rounded amounts under
  // before, and "(none)" under after for the number that the edit removed.
  const Json row = client->get("/api/audit-log/" + std::to_string(newest["id"].get<int>())).json();
  EXPECT_EQ(row["detail"]["before"]["Line items"], "Work 6080 = 120.00 [6080] | Work 6010 = 30.00 [6010]");
  EXPECT_EQ(row["detail"]["after"]["Bill number"], "(none)");

  reply = client->del(path(same_number));
  EXPECT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(client->get(path(same_number)).status, 404);
  EXPECT_EQ(client->get("/api/audit-log?limit=1").json()[0]["summary"],
            "Deleted draft bill A-17 (1.00) — never posted");
}

TEST_F(BillApiTest, ApprovalPostsExpensesFirstThenPayablesAndLocksTheBill) {
  // The two lines on 6080 are merged into one debit of 120 + 30 = 150. With 50 on 6010 the debits
  // come to 200, which the credit to account 2000 balances.
  Json body = bill("2026-04-10", {{"6080", 120}, {"6080", 30}, {"6010", 50}});
  body["memo"] = "April repairs";
  body["property_tag"] = "Oak Street";
  const std::int64_t id = create(body);
  // Read just before the approval, since other cases post to the same payables account; only the
  // rise of 200 belongs to this bill.
  const double payables_before = sheet_balance("2000");
  const std::size_t audits_before = audit_rows();

  const std::int64_t txn_id = approve(id);
  ASSERT_NE(txn_id, 0);
  EXPECT_EQ(entry_lines(txn_id),
            (std::vector<EntryLine>{{"6080", 150, 0}, {"6010", 50, 0}, {"2000", 0, 200}}));
  const Json posted = entry(txn_id);
  // The bill was given no number, so its reference is made from the id: a bill with id 7 would be
  // BILL#7.
  const std::string ref = "BILL#" + std::to_string(id);
  EXPECT_EQ(posted["description"], "Bill " + ref + " — Acme Plumbing");
  EXPECT_EQ(posted["reference"], ref);
  EXPECT_EQ(posted["notes"], "April repairs");
  EXPECT_EQ(posted["property_tag"], "Oak Street");
  EXPECT_DOUBLE_EQ(sheet_balance("2000"), payables_before + 200);

  EXPECT_EQ(audit_rows(), audits_before + 1) << "one audit row for the approval";
  const Json newest = client->get("/api/audit-log?limit=1").json()[0];
  EXPECT_EQ(newest["summary"], "Approved bill " + ref + " (200.00) — posted to the ledger");
  EXPECT_EQ(newest["entity"], "bill");

  const Json got = detail(id);
  EXPECT_EQ(got["status"], "open");
  EXPECT_EQ(got["txn_id"], txn_id);
  EXPECT_EQ(got["balance"], 200.0);

  // The requests are sent while this array is being built, in the order written, and the answers
  // are checked afterwards. The ledger delete aims at the entry itself and is refused because the
  // entry belongs to a bill. The status read after the loop shows that none of the five moved the
  // bill out of open.
  const struct {
    const char* name;
    Reply reply;
    int status;
    std::string error;
  } refusals[] = {
      {"edit", client->put(path(id), body), 409,
       "Only draft bills can be edited. Void this bill and enter a new one to change it."},
      {"delete", client->del(path(id)), 409, "This bill has been posted to the ledger. Void it instead of deleting it."},
      {"approve again", client->post(path(id) + "/post"), 409, "This bill is already Open."},
      {"ledger delete", client->del("/api/transactions/" + std::to_string(txn_id)), 409,
       "This entry was posted by bill (no number). To remove it, use the Bills screen — a draft can be edited "
       "freely, and a posted bill can be voided."},
      {"missing bill", client->post("/api/bills/999999/post"), 404, "Bill not found."},
  };
  for (const auto& r : refusals) {
    EXPECT_EQ(r.reply.status, r.status) << r.name << ": " << r.reply.body;
    EXPECT_EQ(r.reply.json().value("error", ""), r.error) << r.name;
  }
  EXPECT_EQ(detail(id)["status"], "open");
}

TEST_F(BillApiTest, ApprovalRefusesAZeroTotal) {
  // A draft may hold a zero amount; it is the approval that demands a total above zero.
  const std::int64_t id = create(bill("2026-04-11", {{"6080", 0}}));
  const Reply reply = client->post(path(id) + "/post");
  EXPECT_EQ(reply.status, 400);
  EXPECT_EQ(reply.json().value("error", ""), "A bill must total more than zero before it can be approved.");
}

TEST_F(BillApiTest, ARequiredSegmentIsAskedOfDraftsAndOfTheirApproval) {
  // This draft must be stored before the rule is switched on, because afterwards an untagged bill
  // is refused at creation, as the next request shows. It is what lets the approval check be
  // reached separately, with its own sentence.
  const std::int64_t untagged = create(bill("2026-04-12", {{"6010", 20}}));
  require_segment(1);
  Reply reply = client->post("/api/bills", bill("2026-04-12", {{"6010", 20}}));
  EXPECT_EQ(reply.status, 400);
  EXPECT_EQ(reply.json().value("error", ""), "A Segment is required for this company. Choose one before saving.");
  reply = client->post(path(untagged) + "/post");
  EXPECT_EQ(reply.status, 400);
  EXPECT_EQ(reply.json().value("error", ""),
            "This company requires a Segment on every entry. Edit this draft and choose one before approving it.");
  Json tagged = bill("2026-04-12", {{"6010", 20}});
  tagged["property_tag"] = "Oak Street";
  EXPECT_NE(approve(create(tagged)), 0);
  EXPECT_EQ(detail(untagged)["status"], "draft");
}

TEST_F(BillApiTest, ApprovalIntoClosedBooksLeavesADraftAndNoEntry) {
  // Entered while the books are still open. Its date falls in the period closed next, so the
  // approval is the step that meets the closing date.
  const std::int64_t id = create(bill("2024-06-30", {{"6010", 75}}));
  ASSERT_EQ(client->post("/api/book-close", {{"closed_through", "2024-12-31"}}).status, 200);
  // Compared again after the refusal: bill and ledger must agree, so a bill that stays a draft
  // without a txn_id may not leave an entry behind.
  const std::size_t entries = client->get("/api/transactions?limit=1000").json().size();
  const Reply reply = client->post(path(id) + "/post");
  EXPECT_EQ(reply.status, 409) << reply.body;
  EXPECT_NE(reply.json().value("error", "").find("The books are closed through 2024-12-31"), std::string::npos);
  const Json got = detail(id);
  EXPECT_EQ(got["status"], "draft");
  EXPECT_TRUE(got["txn_id"].is_null());
  EXPECT_EQ(client->get("/api/transactions?limit=1000").json().size(), entries);
}

TEST_F(BillApiTest, PayablesAccountIsFoundByNameThenByCode) {
  // Renames by SQL, since the approval looks for the payables account by name and this case has to
  // steer that lookup.
  auto rename = [](const std::string& code, const std::string& name) {
    get_db([&](SQLite::Database& db) {
      SQLite::Statement update(db, "UPDATE accounts SET name = ? WHERE code = ?");
      update.bind(1, name);
      update.bind(2, code);
      update.exec();
    });
  };
  // Takes the word payable out of the name of 2000, while 2200 and 2600 still carry it. The lower
  // of those two codes wins. The payables line is the last one in the entry, so back() picks it
  // out.
  rename("2000", "Trade creditors");
  EXPECT_EQ(entry_lines(approve(create(bill("2026-05-01", {{"6010", 10}})))).back().code, "2200")
      << "the lowest-coded active liability named payable";
  // Now no liability that was named payable still is, so the lookup falls back on code 2000 even
  // though its name is still "Trade creditors".
  rename("2200", "Sales tax owed");
  rename("2600", "Mortgages owed");
  EXPECT_EQ(entry_lines(approve(create(bill("2026-05-02", {{"6010", 10}})))).back().code, "2000")
      << "the conventional code";
  // Puts the names back for the other cases, as TearDown does not touch the accounts.
  rename("2000", "Accounts Payable");
  rename("2200", "Sales Tax Payable");
  rename("2600", "Mortgages Payable");
}

TEST_F(BillApiTest, BalanceSubtractsPaymentsAndCreditsEverywhere) {
  const std::int64_t id = create(bill("2026-06-01", {{"6080", 500}}, "B-500"));
  approve(id);
  // Read after the approval, so that it already includes this bill's full 500.
  const double outstanding = client->get("/api/bills/summary").json()["outstanding"].get<double>();
  get_db([&](SQLite::Database& db) {
    // In cents, 10000 paid and 5000 credited against 50000 leave 35000. The list must therefore
    // show 350, and the outstanding sum must drop by 150.
    SQLite::Statement update(db, "UPDATE bills SET amount_paid_cents = 10000, amount_credited_cents = 5000 WHERE id = ?");
    update.bind(1, id);
    update.exec();
  });
  Json listed;
  for (const Json& row : client->get("/api/bills?search=B-500").json()) listed = row;
  EXPECT_EQ(listed["balance"], 350.0);
  EXPECT_EQ(listed["amount_credited"], 50.0);
  EXPECT_DOUBLE_EQ(client->get("/api/bills/summary").json()["outstanding"].get<double>(), outstanding - 150);
}

TEST_F(BillApiTest, ListFiltersByStatusVendorAndSearch) {
  const std::int64_t draft = create(bill("2026-07-01", {{"6010", 5}}, "FILTER-1"));
  const std::int64_t open = create(bill("2026-07-02", {{"6010", 6}}, "FILTER-2"));
  approve(open);
  // The fixed search keeps bills from other cases out of each result. It is lower case while the
  // numbers are upper case, so it also relies on the search ignoring case.
  auto ids = [](const std::string& query) {
    std::vector<std::int64_t> found;
    for (const Json& row : client->get("/api/bills?search=filter-&" + query).json()) found.push_back(row["id"]);
    return found;
  };
  EXPECT_EQ(ids(""), (std::vector<std::int64_t>{open, draft})) << "newest bill date first";
  // The status is sent as " Draft", with a leading space and a capital, and must still match
  // draft.
  EXPECT_EQ(ids("status=%20Draft"), (std::vector<std::int64_t>{draft}));
  EXPECT_EQ(ids("status=open"), (std::vector<std::int64_t>{open}));
  // Both bills belong to this vendor, and the limit then keeps the first in order, which is the
  // one with the newer date.
  EXPECT_EQ(ids("vendor_id=" + std::to_string(vendor_id) + "&limit=1"), (std::vector<std::int64_t>{open}));
  EXPECT_EQ(ids("start=2026-07-02&end=2026-07-02"), (std::vector<std::int64_t>{open}));

  const Json vendors = client->get("/api/vendors").json();
  // Holds only as long as no case in this suite adds a second vendor to the shared company.
  ASSERT_EQ(vendors.size(), 1u);
  EXPECT_EQ(vendors[0]["name"], "Acme Plumbing");
  EXPECT_EQ(vendors[0]["is_1099"], 0);
}

}  // namespace
}  // namespace quilby::test
