// Vendor credits through the real server: the draft refusals, the posting
// entry, applications to bills and their limits, the void rule, and
// applications sent at once.
#include <atomic>
#include <thread>
#include <vector>

#include "payables_suite.h"

namespace quilby::test {
namespace {

// Exercises vendor credits over HTTP and checks the replies together with the ledger entries,
// audit log and bill balances they leave behind. The static helpers carry a credit from draft to
// posted, open an approved bill, and apply one to the other, so a test can start from a posted
// credit and an approved bill. The books are opened once and shared by the tests here, which is
// why they work from ids they created and balances read beforehand instead of fixed totals. A
// credit must be posted and its bill approved before an application is accepted, and applications
// must be removed before a void.
class VendorCreditApiTest : public PayablesSuite<VendorCreditApiTest> {
 protected:
  static void SetUpTestSuite() { open_books("Vendor credits"); }

  // A credit body on the given (expense account code, amount) lines.
  static Json credit(const std::vector<std::pair<std::string, Json>>& lines, const std::string& number = "") {
    // With no number given, the server labels the credit VC# and its id, as the void test expects.
    // The lines key starts as an explicit empty array, so a call without lines still sends a list.
    Json body = {{"vendor_id", vendor_id}, {"credit_number", number}, {"credit_date", "2026-04-01"},
                 {"memo", "returned parts"}, {"lines", Json::array()}};
    // A code may be given twice and stays two separate lines here. Amounts are Json so that a
    // caller can send either a number or text such as "25.50".
    for (const auto& [code, amount] : lines) {
      body["lines"].push_back({{"description", "Return " + code}, {"expense_account_id", account(code)},
                               {"amount", amount}});
    }
    return body;
  }

  // The rest is appended unchanged, so it has to begin with its own slash.
  static std::string credit_path(std::int64_t id, const std::string& rest = "") {
    return "/api/vendor-credits/" + std::to_string(id) + rest;
  }

  // A posted credit of `amount` on 6080.
  static std::int64_t posted_credit(const Json& amount) {
    // These checks are EXPECT and not ASSERT because GoogleTest's fatal assertions can only be
    // used in functions returning void. If a reply carries no id, 0 is used and the post below
    // then fails too.
    const Reply created = client->post("/api/vendor-credits", credit({{"6080", amount}}));
    EXPECT_EQ(created.status, 200) << created.body;
    const std::int64_t id = created.json().value("id", std::int64_t{0});
    EXPECT_EQ(client->post(credit_path(id, "/post")).status, 200);
    return id;
  }

  // An approved bill of `amount` on 6080.
  static std::int64_t open_bill(const Json& amount) {
    // Approval is needed because a credit cannot be applied to a draft bill.
    const std::int64_t id = create(bill("2026-03-01", {{"6080", amount}}));
    approve(id);
    return id;
  }

  // The client is a parameter so that each thread of the concurrency test can send through its own
  // copy. The date is fixed at the day after the credit date that credit() uses.
  static Reply apply_from(Client& tab, std::int64_t credit_id, std::int64_t bill_id, const Json& amount) {
    return tab.post(credit_path(credit_id, "/apply"), {{"bill_id", bill_id}, {"amount", amount}, {"date", "2026-04-02"}});
  }
  static Reply apply(std::int64_t credit_id, std::int64_t bill_id, const Json& amount) {
    return apply_from(*client, credit_id, bill_id, amount);
  }

  // Fetches the credit anew on each call, so checks see what the server holds now and not an
  // earlier reply.
  static Json credit_detail(std::int64_t id) { return client->get(credit_path(id)).json(); }
};

// Each row spoils one field of an otherwise valid body, so the expected message can only come from
// that field.
TEST_F(VendorCreditApiTest, DraftBodiesAreRefusedInOrder) {
  // The body is taken by value, leaving the good one intact for the next row. The update replaces
  // whole top-level keys, so a row that gives lines swaps out the entire list instead of merging
  // into it.
  auto with = [](Json body, const Json& change) {
    body.update(change);
    return body;
  };
  const Json good = credit({{"6080", 10}});
  // In the rows that give lines, the innermost braces form a key and value, the next pair an
  // object, and the one outside that the array of lines.
  const struct {
    Json body;
    std::string error;
  } cases[] = {
      {Json::array(), "Invalid request body."},
      {with(good, {{"credit_date", " "}}), "A credit date is required."},
      {with(good, {{"credit_date", 20260401}}), "A credit date is required."},
      {with(good, {{"credit_date", "2026-02-30"}}), "Invalid credit date '2026-02-30' — expected YYYY-MM-DD."},
      {with(good, {{"vendor_id", 0}}), "A vendor is required."},
      {with(good, {{"vendor_id", "acme"}}), "Invalid vendor_id 'acme'."},
      {with(good, {{"lines", Json::array()}}), "A credit memo needs at least one line item."},
      {with(good, {{"lines", {{{"amount", 5}}}}}), "Line 1 needs an expense account."},
      {with(good, {{"lines", {{{"expense_account_id", "x"}, {"amount", 5}}}}}),
       "Line 1 has an invalid expense account."},
      {with(good, {{"lines", {{{"expense_account_id", account("6080")}, {"amount", "lots"}}}}}),
       "Line 1 has an invalid amount."},
      {with(good, {{"lines", {{{"expense_account_id", account("6080")}, {"amount", -1}}}}}),
       "Line 1 amount must not be negative."},
      {with(good, {{"lines", {{{"expense_account_id", 999999}, {"amount", 1}}}}}),
       "Unknown or inactive account id(s): [999999]."},
      {with(good, {{"vendor_id", 999999}}), "Unknown vendor."},
  };
  // Taken before the loop, so the comparison after it shows whether any of the refused bodies left
  // an audit row.
  const std::size_t rows = audit_rows();
  for (const auto& c : cases) {
    const Reply reply = client->post("/api/vendor-credits", c.body);
    EXPECT_EQ(reply.status, 400) << c.body.dump();
    // The default turns a reply object without an error key into an empty string, so a wrongly
    // accepted body shows up as a failed comparison instead of an exception.
    EXPECT_EQ(reply.json().value("error", ""), c.error) << c.body.dump();
  }
  EXPECT_EQ(audit_rows(), rows) << "nothing was written";
  EXPECT_EQ(client->get("/api/vendor-credits/999999").json().value("error", ""), "Credit memo not found.");
}

TEST_F(VendorCreditApiTest, PostingDebitsPayablesAndCreditsTheExpenseLines) {
  // 6080 is given twice to see how equal accounts are combined, and one amount is text: 60 + 15 +
  // 25.50 = 100.50.
  const Reply created = client->post("/api/vendor-credits", credit({{"6080", 60}, {"6010", 15}, {"6080", "25.50"}}, "VC-9"));
  ASSERT_EQ(created.status, 200) << created.body;
  const std::int64_t id = created.json()["id"];
  // The log returns its newest row first, so this has to be read before any other logged action
  // takes that place.
  EXPECT_EQ(client->get("/api/audit-log?limit=1").json()[0]["summary"], "Created draft credit (100.50)");
  // Read after the draft is created and before it is posted, so the difference checked below comes
  // from the posting alone.
  const double payables = sheet_balance("2000");

  Reply reply = client->post(credit_path(id, "/post"));
  ASSERT_EQ(reply.status, 200) << reply.body;
  const std::int64_t txn_id = reply.json()["txn_id"];
  // The two 6080 lines merge into one credit of 60 + 25.50 = 85.50 beside 15 for 6010, balanced by
  // a single debit of 100.50 to 2000. Comparing vectors fixes the order of the lines as well as
  // their amounts.
  EXPECT_EQ(entry_lines(txn_id), (std::vector<EntryLine>{{"2000", 100.5, 0}, {"6080", 0, 85.5}, {"6010", 0, 15}}));
  EXPECT_EQ(entry(txn_id)["description"], "Vendor credit VC-9 — Acme Plumbing");
  EXPECT_EQ(entry(txn_id)["reference"], "VC-9");
  EXPECT_EQ(entry(txn_id)["notes"], "returned parts");
  EXPECT_DOUBLE_EQ(sheet_balance("2000"), payables - 100.5) << "the amount owed falls";
  EXPECT_EQ(client->get("/api/audit-log?limit=1").json()[0]["summary"], "Posted credit VC-9 (100.50) — reduced A/P");

  const Json shown = credit_detail(id);
  EXPECT_EQ(shown["status"], "open");
  EXPECT_EQ(shown["remaining"], 100.5);
  // The credit keeps its three lines as entered; only the ledger entry merges them.
  EXPECT_EQ(shown["lines"].size(), 3u);
  EXPECT_EQ(shown["vendor_name"], "Acme Plumbing");
  // Once posted, a credit can no longer be posted again, edited or deleted, and each attempt is a
  // 409 with its own message.
  const struct {
    std::string method;
    std::string path;
    int status;
    std::string error;
  } refusals[] = {
      {"POST", credit_path(id, "/post"), 409, "This credit is already open."},
      {"PUT", credit_path(id), 409,
       "Only draft credit memos can be edited. Void this one and enter a new one to change it."},
      {"DELETE", credit_path(id), 409, "This credit memo has been posted. Void it instead."},
  };
  for (const auto& r : refusals) {
    // A method other than POST or PUT is sent as a delete. The PUT carries a valid body, so its
    // refusal is due to the credit's status and not its contents.
    const Reply refused = r.method == "POST"  ? client->post(r.path)
                          : r.method == "PUT" ? client->put(r.path, credit({{"6080", 1}}))
                                              : client->del(r.path);
    EXPECT_EQ(refused.status, r.status) << r.method;
    EXPECT_EQ(refused.json().value("error", ""), r.error) << r.method;
  }
  // A zero amount is accepted in a draft, unlike a negative one; the total is only required to be
  // above zero when the credit is posted.
  const Reply empty = client->post("/api/vendor-credits", credit({{"6080", 0}}));
  reply = client->post(credit_path(empty.json()["id"], "/post"));
  EXPECT_EQ(reply.status, 400);
  EXPECT_EQ(reply.json().value("error", ""), "A credit memo must total more than zero.");
  // The delete succeeds because the refused post left the credit a draft.
  EXPECT_EQ(client->del(credit_path(empty.json()["id"])).status, 200);
  EXPECT_EQ(client->get("/api/audit-log?limit=1").json()[0]["summary"], "Deleted draft credit memo");
}

// Follows one credit of 100 until it is used up: 50 and then 30 settle the bill of 80, and the
// last 20 goes to a bill of 500.
TEST_F(VendorCreditApiTest, ApplicationsSettleBillsWithinWhatBothHold) {
  const std::int64_t credit_id = posted_credit(100);
  const std::int64_t bill_id = open_bill(80);
  Reply reply = apply(credit_id, bill_id, 50);
  ASSERT_EQ(reply.status, 200) << reply.body;
  // The whole reply is compared, so an added or missing field fails the test too.
  EXPECT_EQ(reply.json(), Json({{"success", true}, {"bill_status", "open"}, {"bill_credited", 50.0},
                                {"credit_remaining", 50.0}}));
  EXPECT_EQ(detail(bill_id)["balance"], 30.0);
  EXPECT_EQ(entry_lines(detail(bill_id)["txn_id"]).size(), 2u) << "an application posts nothing";

  // 40 would fit in the 50 left on the credit, so only the 30 still owed on the bill can refuse
  // it.
  reply = apply(credit_id, bill_id, 40);
  EXPECT_EQ(reply.status, 400);
  EXPECT_EQ(reply.json().value("error", ""), "That is more than the $30.00 still owed on this bill.");
  // With 500 owed, the bill is no limit, and 50.01 is one cent more than the credit has left.
  const std::int64_t big_bill = open_bill(500);
  reply = apply(credit_id, big_bill, "50.01");
  EXPECT_EQ(reply.json().value("error", ""), "That is more than the $50.00 left on this credit memo.");

  // An amount equal to what is owed is accepted and turns the bill from open to paid, leaving 50 -
  // 30 = 20 on the credit.
  reply = apply(credit_id, bill_id, 30);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.json()["bill_status"], "paid");
  EXPECT_EQ(reply.json()["credit_remaining"], 20.0);
  EXPECT_EQ(detail(bill_id)["balance"], 0.0);
  EXPECT_EQ(detail(bill_id)["credits_applied"].size(), 2u);
  EXPECT_EQ(client->get("/api/audit-log?limit=1").json()[0]["summary"],
            "Applied 30.00 of credit VC#" + std::to_string(credit_id) + " to bill BILL#" + std::to_string(bill_id));

  reply = apply(credit_id, big_bill, 20);
  ASSERT_EQ(reply.status, 200) << reply.body;
  Json shown = credit_detail(credit_id);
  EXPECT_EQ(shown["derived_status"], "applied");
  EXPECT_EQ(shown["remaining"], 0.0);
  EXPECT_EQ(shown["applications"].size(), 3u);
  // Sizes are compared with each other because other tests leave credits in the same books. An
  // unrecognised status returns the full list.
  EXPECT_EQ(client->get("/api/vendor-credits?status=applied").json().size(),
            client->get("/api/vendor-credits").json().size()) << "applied is not a filter";

  // Taking an application back reopens the bill with that amount owed.
  const std::int64_t first = shown["applications"][0]["id"];
  reply = client->del(credit_path(credit_id, "/applications/" + std::to_string(first)));
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(detail(bill_id)["status"], "open");
  EXPECT_EQ(detail(bill_id)["balance"], 50.0);
  EXPECT_EQ(credit_detail(credit_id)["remaining"], 50.0);
  // Removing the same application twice is refused, so its 50 cannot be returned a second time.
  EXPECT_EQ(client->del(credit_path(credit_id, "/applications/" + std::to_string(first))).json().value("error", ""),
            "Application not found.");
}

TEST_F(VendorCreditApiTest, ApplicationRefusalsFollowTheCreditThenTheBill) {
  const std::int64_t credit_id = posted_credit(40);
  const Reply draft_credit = client->post("/api/vendor-credits", credit({{"6080", 5}}));
  const std::int64_t draft_bill = create(bill("2026-03-01", {{"6080", 10}}));
  const Reply other = client->post("/api/payees", {{"name", "Other Vendor"}, {"role", "vendor"}});
  Json other_body = bill("2026-03-01", {{"6080", 10}});
  // The bill is moved to the other vendor and then approved, so that the vendor mismatch is the
  // only thing wrong with it.
  other_body["vendor_id"] = other.json()["id"];
  const std::int64_t other_bill = create(other_body);
  approve(other_bill);
  const std::int64_t bill_id = open_bill(30);
  // Where a row concerns the bill or the amount, the credit is posted and has 40 left, so nothing
  // about the credit itself can cause the refusal.
  const struct {
    std::int64_t credit;
    Json body;
    int status;
    std::string error;
  } cases[] = {
      {999999, {{"bill_id", bill_id}, {"amount", 1}}, 404, "Credit memo not found."},
      {draft_credit.json()["id"], {{"bill_id", bill_id}, {"amount", 1}}, 409,
       "Post this credit memo before applying it to a bill."},
      {credit_id, {{"amount", 1}}, 400, "A bill is required."},
      {credit_id, {{"bill_id", 999999}, {"amount", 1}}, 404, "Bill not found."},
      {credit_id, {{"bill_id", draft_bill}, {"amount", 1}}, 409, "Approve this bill before applying a credit to it."},
      {credit_id, {{"bill_id", other_bill}, {"amount", 1}}, 400, "This credit is from a different vendor than the bill."},
      {credit_id, {{"bill_id", bill_id}, {"amount", "ten"}}, 400, "Invalid amount 'ten'."},
      {credit_id, {{"bill_id", bill_id}, {"amount", 0}}, 400, "The amount to apply must be greater than zero."},
      {credit_id, {{"bill_id", bill_id}, {"amount", 1}, {"date", "2026-13-01"}}, 400,
       "Invalid date '2026-13-01' — expected YYYY-MM-DD."},
  };
  for (const auto& c : cases) {
    // Posts the body directly because these rows leave out or spoil fields that apply() would fill
    // in.
    const Reply reply = client->post(credit_path(c.credit, "/apply"), c.body);
    EXPECT_EQ(reply.status, c.status) << c.body.dump();
    EXPECT_EQ(reply.json().value("error", ""), c.error) << c.body.dump();
  }
  EXPECT_EQ(credit_detail(credit_id)["applications"].size(), 0u);
}

TEST_F(VendorCreditApiTest, AVoidWaitsUntilNothingIsApplied) {
  const std::int64_t credit_id = posted_credit(70);
  const std::int64_t bill_id = open_bill(90);
  ASSERT_EQ(apply(credit_id, bill_id, 70).status, 200);
  Reply reply = client->post(credit_path(credit_id, "/void"));
  EXPECT_EQ(reply.status, 409);
  EXPECT_EQ(reply.json().value("error", ""),
            "This credit has been applied to bills. Unapply it from every bill first, then void it.");

  // There is just one application, so index 0 is the one that blocks the void.
  const std::int64_t application = credit_detail(credit_id)["applications"][0]["id"];
  ASSERT_EQ(client->del(credit_path(credit_id, "/applications/" + std::to_string(application))).status, 200);
  reply = client->post(credit_path(credit_id, "/void"), {{"date", "2026-04-20"}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  const std::int64_t reversal = reply.json()["txn_id"];
  // The reversal swaps the sides of the posting entry: 2000 is credited 70 and 6080 debited 70.
  EXPECT_EQ(entry_lines(reversal), (std::vector<EntryLine>{{"2000", 0, 70}, {"6080", 70, 0}}));
  EXPECT_EQ(entry(reversal)["date"], "2026-04-20");
  EXPECT_EQ(entry(reversal)["description"], "VOID — Vendor credit VC#" + std::to_string(credit_id));
  // A void credit reports nothing remaining, although its 70 had been unapplied and was free
  // again.
  EXPECT_EQ(credit_detail(credit_id)["remaining"], 0.0);
  EXPECT_EQ(client->post(credit_path(credit_id, "/void")).json().value("error", ""), "This credit memo is already void.");
  EXPECT_EQ(apply(credit_id, bill_id, 1).json().value("error", ""), "This credit memo has been voided.");
  EXPECT_EQ(client->get("/api/transactions/" + std::to_string(reversal) + "/invoice-link").json()["kind"],
            "vendor_credit_void");
  // The bill owes its full 90 again, because the application was removed before the void.
  EXPECT_EQ(detail(bill_id)["balance"], 90.0);
}

TEST_F(VendorCreditApiTest, ApplicationsSentAtOnceNeverOverApply) {
  // A credit of 100.00 against two bills of 80.00: eight tabs each apply 80.00.
  const std::int64_t credit_id = posted_credit(100);
  const std::int64_t bills[] = {open_bill(80), open_bill(80)};
  constexpr int TABS = 8;
  // Atomic because several threads may count a success at the same moment.
  std::atomic<int> accepted{0};
  std::vector<std::thread> tabs;
  for (int t = 0; t < TABS; ++t) {
    // The tab number is captured by value since the loop changes it while threads run. The rest is
    // captured by reference, which holds because the threads are joined before those variables go
    // out of scope.
    tabs.emplace_back([&, t] {
      Client tab = *client;
      // Even tabs use the first bill and odd tabs the second, four each. Each bill could take 80,
      // but the credit has only 20 left after one success, so exactly one application can pass.
      if (apply_from(tab, credit_id, bills[t % 2], 80).status == 200) ++accepted;
    });
  }
  for (auto& t : tabs) t.join();
  EXPECT_EQ(accepted.load(), 1);
  EXPECT_EQ(credit_detail(credit_id)["remaining"], 20.0);

  // A fresh credit of 20.00 raced by applications of 15.00 and its void:
  // exactly one of them goes through.
  const std::int64_t raced = posted_credit(20);
  const std::int64_t owing = open_bill(80);
  std::atomic<int> applied{0};
  std::atomic<int> voided{0};
  // The joined threads have to be dropped before the vector is reused, since joining a thread a
  // second time throws.
  tabs.clear();
  for (int t = 0; t < TABS; ++t) {
    tabs.emplace_back([&, t] {
      Client tab = *client;
      // Tab 0 sends the void and the other seven each try to apply 15.
      if (t == 0) {
        if (tab.post(credit_path(raced, "/void")).status == 200) ++voided;
      } else if (apply_from(tab, raced, owing, 15).status == 200) {
        ++applied;
      }
    });
  }
  for (auto& t : tabs) t.join();
  // One application leaves 5, too little for another 15, and also blocks the void; a void that
  // comes first blocks every application. Whichever wins, the sum is 1.
  EXPECT_EQ(applied.load() + voided.load(), 1) << "applied " << applied << ", voided " << voided;
  const Json shown = credit_detail(raced);
  // Gives 15 if an application won and 0 if the void did, so the stored state has to agree with
  // the replies.
  EXPECT_EQ(shown["applied"], 15.0 * applied.load());
  EXPECT_EQ(shown["status"], voided.load() == 1 ? "void" : "open");
}

}  // namespace
}  // namespace quilby::test
