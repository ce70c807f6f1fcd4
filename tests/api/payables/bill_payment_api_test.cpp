/*
 * Takes approved bills through payment, payment removal, voiding and remittance over HTTP, and
 * checks the reply, the ledger entry, the account balances and the audit log after each change. A
 * bill has to be created and approved before it can be paid or voided, which open_bill does in one
 * call. States that are set up without the API, such as applied credits and reconciled lines, are
 * written directly with SQL. The books are shared by the suite, so balance checks compare against
 * a figure read at the start of the case.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include "books/dates.h"
#include "payables_suite.h"
#include "vault/get_db.h"

namespace quilby::test {
namespace {

class BillPaymentApiTest : public PayablesSuite<BillPaymentApiTest> {
 protected:
  static void SetUpTestSuite() { open_books("Bill payments"); }
  // An empty date reopens the books. Doing it after each case keeps one that stops while the books
  // are closed from making the payments of later cases fail.
  void TearDown() override { client->post("/api/book-close", {{"closed_through", ""}}); }

  // An approved bill of 300.00 on 6080 and 200.00 on 6010.
  static std::int64_t open_bill(const std::string& number) {
    // The two lines add up to 500.00, the total that the balances and limits in the cases below
    // start from.
    const std::int64_t id = create(bill("2026-03-01", {{"6080", 300}, {"6010", 200}}, number));
    approve(id);
    return id;
  }

  // The amount is Json so that a case can send text, such as "200", or a number, such as 300. The
  // memo is padded on purpose; the ledger entry is expected to carry it trimmed.
  static Reply pay(std::int64_t id, const Json& amount, const std::string& date = "2026-03-10",
                   const std::string& from = "1000") {
    return client->post(path(id) + "/payments",
                        {{"paid_date", date}, {"amount", amount}, {"bank_account_id", account(from)}, {"memo", " Check 1041 "}});
  }

  // The statement must have one placeholder, which takes id. That is a bill id in most calls and
  // the vendor's id when a credit is inserted.
  static void sql(const std::string& statement, std::int64_t id) {
    get_db([&](SQLite::Database& db) {
      SQLite::Statement update(db, statement);
      update.bind(1, id);
      update.exec();
    });
  }
};

TEST_F(BillPaymentApiTest, PartialThenFinalPaymentPostFromTheBankAndSettleTheBill) {
  const std::int64_t id = open_bill("P-1");
  // Read after the approval, so the bill's own 500.00 is already in the payables figure and later
  // differences come from payments alone.
  const double payables = sheet_balance("2000");
  const double bank = sheet_balance("1000");

  Reply reply = pay(id, "200");
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.json()["status"], "open");
  EXPECT_EQ(reply.json()["amount_paid"], 200.0);
  const std::int64_t first = reply.json()["txn_id"];
  // Each line is account code, debit, credit: the payment lowers what is owed on 2000 and takes
  // the money out of 1000.
  EXPECT_EQ(entry_lines(first), (std::vector<EntryLine>{{"2000", 200, 0}, {"1000", 0, 200}}));
  const Json entry_row = entry(first);
  EXPECT_EQ(entry_row["description"], "Payment — Bill P-1 — Acme Plumbing");
  EXPECT_EQ(entry_row["reference"], "P-1");
  EXPECT_EQ(entry_row["notes"], "Check 1041");
  EXPECT_EQ(entry_row["date"], "2026-03-10");
  EXPECT_DOUBLE_EQ(sheet_balance("2000"), payables - 200);
  EXPECT_DOUBLE_EQ(sheet_balance("1000"), bank - 200);
  // 500.00 less the 200.00 just paid.
  EXPECT_EQ(detail(id)["balance"], 300.0);
  // With limit=1 the log returns its newest row, so this has to be read before another logged
  // change.
  EXPECT_EQ(client->get("/api/audit-log?limit=1").json()[0]["summary"], "Payment 200.00 of 2026-03-10 on P-1");

  // Pays exactly the 300.00 left, which turns the status from open to paid.
  reply = pay(id, 300, "2026-03-20");
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.json()["status"], "paid");
  EXPECT_EQ(reply.json()["amount_paid"], 500.0);
  EXPECT_EQ(entry_lines(reply.json()["txn_id"]), (std::vector<EntryLine>{{"2000", 300, 0}, {"1000", 0, 300}}));
  EXPECT_DOUBLE_EQ(sheet_balance("2000"), payables - 500);
  EXPECT_DOUBLE_EQ(sheet_balance("1000"), bank - 500);

  // With nothing left to pay, even one cent is over the limit. The refusal comes from the balance
  // check and so names $0.00.
  reply = pay(id, "0.01");
  EXPECT_EQ(reply.status, 400);
  EXPECT_EQ(reply.json().value("error", ""), "That is more than the $0.00 still owed on this bill.");

  // Removing the first payment reopens the bill and takes its entry out of the ledger.
  const std::int64_t first_payment = detail(id)["payments"][0]["id"];
  // The 200.00 payment goes and the 300.00 one stays, so 200.00 is owed again and both accounts
  // end 300.00 below their starting figures.
  reply = client->del(path(id) + "/payments/" + std::to_string(first_payment));
  ASSERT_EQ(reply.status, 200) << reply.body;
  const Json got = detail(id);
  EXPECT_EQ(got["status"], "open");
  EXPECT_EQ(got["amount_paid"], 300.0);
  EXPECT_EQ(got["balance"], 200.0);
  // The entry itself is gone; removing a payment does not post a reversing entry, unlike voiding a
  // bill.
  EXPECT_TRUE(entry(first).is_null());
  EXPECT_DOUBLE_EQ(sheet_balance("2000"), payables - 300);
  EXPECT_DOUBLE_EQ(sheet_balance("1000"), bank - 300);
  EXPECT_EQ(client->get("/api/audit-log?limit=1").json()[0]["summary"], "Removed payment 200.00 of 2026-03-10 from P-1");
}

TEST_F(BillPaymentApiTest, VoidPostsTheReversingEntryAndClearsPayables) {
  // Without a number the bill is named BILL# and its id in the entry description and the audit
  // row.
  const std::int64_t id = open_bill("");
  const double payables = sheet_balance("2000");
  const Reply reply = client->post(path(id) + "/void", {{"date", "2026-02-15"}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  const std::int64_t txn_id = reply.json()["txn_id"];
  // The approval turned around: payables is debited for the full 500.00 and each expense line is
  // credited with its own amount.
  EXPECT_EQ(entry_lines(txn_id), (std::vector<EntryLine>{{"2000", 500, 0}, {"6080", 0, 300}, {"6010", 0, 200}}));
  const std::string ref = "BILL#" + std::to_string(id);
  EXPECT_EQ(entry(txn_id)["description"], "VOID — Bill " + ref);
  EXPECT_EQ(entry(txn_id)["date"], "2026-02-15") << "a void may be dated before the bill";
  EXPECT_DOUBLE_EQ(sheet_balance("2000"), payables - 500);
  const Json got = detail(id);
  EXPECT_EQ(got["status"], "void");
  EXPECT_EQ(got["balance"], 0.0);
  // The bill keeps both entry ids, the approval in txn_id and the reversal in void_txn_id.
  EXPECT_EQ(got["void_txn_id"], txn_id);
  EXPECT_FALSE(entry(got["txn_id"]).is_null()) << "the approving entry stays";
  EXPECT_EQ(client->get("/api/audit-log?limit=1").json()[0]["summary"],
            "Voided bill " + ref + " (500.00) — reversing entry posted");

  const std::int64_t undated = open_bill("undated");
  // The text has the right shape but February has no 30th day, so the date has to be checked
  // against the calendar and not just its pattern.
  const Reply unreadable = client->post(path(undated) + "/void", {{"date", "2026-02-30"}});
  EXPECT_EQ(unreadable.status, 400);
  EXPECT_EQ(unreadable.json()["error"], "Invalid void date '2026-02-30' — expected YYYY-MM-DD.");
  EXPECT_EQ(detail(undated)["status"], "open") << "a refused void changes nothing";
  // Sent without a body. The bill is still open because the refused request before it changed
  // nothing.
  const Reply today = client->post(path(undated) + "/void");
  ASSERT_EQ(today.status, 200) << today.body;
  EXPECT_EQ(entry(today.json()["txn_id"])["date"], today_iso()) << "no void date means today";
}

TEST_F(BillPaymentApiTest, LedgerEntriesNameTheBillThatOwnsThem) {
  const std::int64_t id = open_bill("K-1");
  const std::int64_t approval = detail(id)["txn_id"];
  const std::int64_t payment = pay(id, 50).json()["txn_id"];
  // Created without a number, so the link below reports an empty bill_number and not the BILL#
  // form used in descriptions.
  const std::int64_t other = create(bill("2026-03-01", {{"6010", 5}}));
  approve(other);
  const std::int64_t reversal = client->post(path(other) + "/void").json()["txn_id"];
  // One route answers for all three entries of a bill; kind tells approval, payment and void
  // apart.
  auto link = [](std::int64_t txn_id) {
    return client->get("/api/transactions/" + std::to_string(txn_id) + "/invoice-link").json();
  };
  // The status is the bill's and not the entry's: the 50.00 payment leaves 450.00 owed, so both
  // links say open.
  EXPECT_EQ(link(approval),
            Json({{"linked", true}, {"kind", "bill"}, {"bill_id", id}, {"bill_number", "K-1"}, {"status", "open"}}));
  EXPECT_EQ(link(payment), Json({{"linked", true},
                                 {"kind", "bill_payment"},
                                 {"bill_id", id},
                                 {"bill_number", "K-1"},
                                 {"status", "open"}}));
  EXPECT_EQ(link(reversal)["kind"], "bill_void");
  EXPECT_EQ(link(reversal)["bill_number"], "");
  EXPECT_EQ(link(reversal)["status"], "void");
}

TEST_F(BillPaymentApiTest, RefusalsChangeNothing) {
  // One bill for each state that the refusals depend on: open, draft, void, credited and partly
  // paid. The open one must stay unpaid, since its limit is expected to be the full $500.00.
  const std::int64_t open = open_bill("R-1");
  const std::int64_t draft = create(bill("2026-03-01", {{"6010", 50}}));
  const std::int64_t voided = open_bill("R-2");
  ASSERT_EQ(client->post(path(voided) + "/void").status, 200);
  const std::int64_t credited = open_bill("R-3");
  // Sets only the credited sum on the bill, 200.00 in cents, which is enough for the void to be
  // refused.
  sql("UPDATE bills SET amount_credited_cents = 20000 WHERE id = ?", credited);
  const std::int64_t paid_once = open_bill("R-4");
  ASSERT_EQ(pay(paid_once, 10).status, 200);

  const std::string payments = path(open) + "/payments";
  // Starts from a valid payment and replaces only the given keys, so each case differs from a good
  // request in what it names. A null value is sent as null; it does not remove the key.
  auto body = [&](const Json& changes = Json::object()) {
    Json b = {{"paid_date", "2026-03-10"}, {"amount", 10}, {"bank_account_id", account("1000")}};
    b.update(changes);
    return b;
  };
  // The requests run in order while this array is being built, before the first check in the loop.
  // Field types are checked ahead of the bill: a date of true on a draft gives 400 and not 409,
  // and an amount of false on a missing bill gives 400 and not 404. The "over balance" case asks
  // for 500.01, one cent above the limit.
  const struct {
    const char* name;
    Reply reply;
    int status;
    std::string error;
  } cases[] = {
      {"pay missing bill", client->post("/api/bills/999999/payments", body()), 404, "Bill not found."},
      {"pay draft", client->post(path(draft) + "/payments", body()), 409,
       "Approve this bill before recording a payment."},
      {"pay void", client->post(path(voided) + "/payments", body()), 409, "This bill has been voided."},
      {"no date", client->post(payments, body({{"paid_date", ""}})), 400, "A payment date is required."},
      {"bad date", client->post(payments, body({{"paid_date", "2026-13-01"}})), 400,
       "Invalid payment date '2026-13-01' — expected YYYY-MM-DD."},
      {"bad amount", client->post(payments, body({{"amount", "ten"}})), 400, "Invalid payment amount 'ten'."},
      {"zero amount", client->post(payments, body({{"amount", 0}})), 400,
       "The payment amount must be greater than zero."},
      {"over balance", client->post(payments, body({{"amount", "500.01"}})), 400,
       "That is more than the $500.00 still owed on this bill."},
      {"no account", client->post(payments, body({{"bank_account_id", nullptr}})), 400,
       "A payment account is required."},
      {"unknown account", client->post(payments, body({{"bank_account_id", 999999}})), 400,
       "Unknown or inactive payment account."},
      // A field of the wrong type is refused at the edge, before the bill is looked at.
      {"date a number", client->post(payments, body({{"paid_date", 20260310}})), 400,
       "Invalid payment date 20260310 — expected YYYY-MM-DD."},
      {"draft, date true", client->post(path(draft) + "/payments", body({{"paid_date", true}})), 400,
       "Invalid payment date true — expected YYYY-MM-DD."},
      {"amount a list", client->post(payments, body({{"amount", Json::array({10})}})), 400,
       "Invalid payment amount [10]."},
      {"amount false", client->post("/api/bills/999999/payments", body({{"amount", false}})), 400,
       "Invalid payment amount false."},
      {"account an object", client->post(payments, body({{"bank_account_id", {{"id", 1}}}})), 400,
       "Invalid bank_account_id {\"id\":1}."},
      {"memo a list", client->post(payments, body({{"memo", Json::array({"Check 1041"})}})), 400,
       "The memo must be text."},
      {"not an object", client->post(payments, Json("2026-03-10")), 400,
       "Invalid request body (expected a JSON object)."},
      {"credit card", client->post(payments, body({{"bank_account_id", account("2100")}})), 400,
       "A bill must be paid from an asset account. \"Credit Cards\" is a liability account."},
      {"remove missing payment", client->del(path(open) + "/payments/999999"), 404, "Payment not found."},
      {"void twice", client->post(path(voided) + "/void"), 409, "This bill is already void."},
      {"void draft", client->post(path(draft) + "/void"), 409,
       "A draft bill has not been posted — delete it instead of voiding it."},
      {"void with payments", client->post(path(paid_once) + "/void"), 409,
       "This bill has payments recorded against it. Remove the payments first, then void it."},
      {"void with credits", client->post(path(credited) + "/void"), 409,
       "This bill has credit memos applied to it. Unapply the credits first, then void it."},
  };
  // The name goes into each message, since a failure in the loop would not otherwise show which
  // request it belongs to.
  for (const auto& c : cases) {
    EXPECT_EQ(c.reply.status, c.status) << c.name << ": " << c.reply.body;
    EXPECT_EQ(c.reply.json().value("error", ""), c.error) << c.name;
  }
  // Read after all the requests, so a payment saved by one that was answered with an error would
  // show up here.
  EXPECT_EQ(detail(open)["payments"].size(), 0u);
  EXPECT_EQ(detail(open)["status"], "open");
}

TEST_F(BillPaymentApiTest, CreditsCountTowardsPaidAndTheBalanceLimit) {
  const std::int64_t id = open_bill("C-1");
  // A vendor credit of 200.00 applied to the bill, as its application leaves it.
  sql("INSERT INTO vendor_credits (vendor_id, credit_date, status, total_cents, applied_cents) "
      "VALUES (?, '2026-03-02', 'open', 20000, 20000)",
      vendor_id);
  // last_insert_rowid() belongs to the connection, so this has to run on the one that inserted the
  // credit, with no other insert in between.
  get_db([&](SQLite::Database& db) {
    SQLite::Statement apply(db,
                            "INSERT INTO vendor_credit_applications (credit_id, bill_id, amount_cents, applied_date) "
                            "VALUES (last_insert_rowid(), ?, 20000, '2026-03-02')");
    apply.bind(1, id);
    apply.exec();
  });
  // The bill carries its own credited sum beside the application row, so both are set to the same
  // 20000 cents.
  sql("UPDATE bills SET amount_credited_cents = 20000 WHERE id = ?", id);
  // 500.00 less 200.00 credited leaves 300.00, so this is one cent too much.
  Reply reply = pay(id, "300.01");
  EXPECT_EQ(reply.json().value("error", ""), "That is more than the $300.00 still owed on this bill.");
  reply = pay(id, 300);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.json()["status"], "paid") << "payments and credits reach the total";
}

TEST_F(BillPaymentApiTest, ClosedBooksAndReconciledEntriesRefuseThePaymentChange) {
  const std::int64_t id = open_bill("L-1");
  ASSERT_EQ(client->post("/api/book-close", {{"closed_through", "2026-03-31"}}).status, 200);
  // Paid on the closing date itself, which shows that the closed period includes its last day.
  Reply reply = pay(id, 50, "2026-03-31");
  EXPECT_EQ(reply.status, 409) << reply.body;
  EXPECT_EQ(detail(id)["payments"].size(), 0u) << "no payment row survives";
  EXPECT_EQ(detail(id)["amount_paid"], 0.0);
  // The books must be open again here, or the payment and its removal could be refused for the
  // closed period and not for the reconciliation.
  ASSERT_EQ(client->post("/api/book-close", {{"closed_through", ""}}).status, 200);

  // This payment has to succeed, because its entry is the one marked as reconciled below.
  reply = pay(id, 50, "2026-04-02");
  ASSERT_EQ(reply.status, 200) << reply.body;
  const std::int64_t txn_id = reply.json()["txn_id"];
  const std::int64_t payment = detail(id)["payments"][0]["id"];
  get_db([&](SQLite::Database& db) {
    db.exec("PRAGMA foreign_keys = OFF");  // a finished reconciliation, reduced to the mark it leaves on a line
    SQLite::Statement mark(db, "UPDATE transaction_lines SET reconciliation_id = 1 WHERE transaction_id = ?");
    mark.bind(1, txn_id);
    mark.exec();
    db.exec("PRAGMA foreign_keys = ON");
  });
  reply = client->del(path(id) + "/payments/" + std::to_string(payment));
  EXPECT_EQ(reply.status, 409);
  EXPECT_EQ(reply.json().value("error", ""),
            "This payment is part of a completed reconciliation. Undo that reconciliation before removing the "
            "payment.");
  // The refusal also has to leave the ledger entry in place.
  EXPECT_FALSE(entry(txn_id).is_null());
}

TEST_F(BillPaymentApiTest, RemittanceShowsThisPaymentTheOthersAndTheBalanceNow) {
  // An update replaces the payee's fields, so name and role are sent again along with the address.
  // The padded city has to come out trimmed for the page to show "Springfield, IL 62704".
  ASSERT_EQ(client->put("/api/payees/" + std::to_string(vendor_id),
                        {{"name", "Acme Plumbing"}, {"role", "vendor"}, {"city", " Springfield "}, {"state", "IL"},
                         {"zip", "62704"}, {"addr1", "1 Pipe Lane"}})
                .status,
            200);
  const std::int64_t id = open_bill("RA-9");
  // The two payments add up to 200.00, so 300.00 of the 500.00 bill is still owed when the page is
  // opened.
  ASSERT_EQ(pay(id, "120.50", "2026-03-05").status, 200);
  ASSERT_EQ(pay(id, 79.5, "2026-03-06").status, 200);
  const Json payments = detail(id)["payments"];
  const std::string page_path = "/bills/" + std::to_string(id) + "/remittance/";

  const Reply page = client->get(page_path + std::to_string(payments[0]["id"].get<int>()));
  ASSERT_EQ(page.status, 200) << page.body;
  // 120.50 and 79.50 are the two payments, 300.00 the balance now and 500.00 the bill's total.
  for (const char* text : {"Remittance advice", "Bill payments", "Acme Plumbing", "1 Pipe Lane", "Springfield, IL 62704",
                           "RA-9", "120.50", "79.50", "300.00", "500.00", "Check 1041", "window.print()"}) {
    EXPECT_NE(page.body.find(text), std::string::npos) << text;
  }

  const Reply missing = client->get(page_path + "999999");
  EXPECT_EQ(missing.status, 404);
  // The page answers with plain text, where the API routes answer with a JSON error.
  EXPECT_EQ(missing.body, "Payment not found");
}

}  // namespace
}  // namespace quilby::test
