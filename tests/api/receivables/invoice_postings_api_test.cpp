// Finalizing, customer payments and voids through the HTTP API: each posted
// entry line by line, the statements after each step against hand-computed
// figures, the refusals, the ledger's locks and the closed period.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "books/dates.h"
#include "invoice_fixture.h"
#include "vault/get_db.h"

namespace quilby::test {
namespace {

// What the statements show: income for the year to date, total assets, the
// checking balance on the dashboard and the dashboard's income this year.
struct Figures {
  // Amounts here are in currency units as the API answers them, while entry() reads cents: 1000 in
  // a Figures is 100000 in a posted line.
  double income;
  double assets;
  double bank;
  double ytd_income;
};

// The books are opened once for the whole suite and the cases add their invoices to the same
// company. The first case starts from all-zero figures, so a case that posts something belongs
// after it.
class InvoicePostingsTest : public InvoiceSuite<InvoicePostingsTest> {
 protected:
  static void SetUpTestSuite() { open_books("Invoice Postings"); }
  // Runs after each case, also when an ASSERT has ended it early. The closed-period case relies on
  // this: without the empty closed_through its closing date would still hold for cases run later.
  void TearDown() override { client->post("/api/book-close", {{"closed_through", ""}}); }

  // The entry as [date, description, reference, notes, segment, [[account, debit, credit]...]].
  static Json entry(std::int64_t txn_id) {
    // Reads the tables directly, so the expected entry is compared with what was stored and not
    // with how a transaction endpoint presents it.
    return get_db([&](SQLite::Database& db) {
      SQLite::Statement head(db,
                             "SELECT date, description, reference, notes, property_tag FROM transactions WHERE id = ?");
      head.bind(1, txn_id);
      // A transaction that does not exist comes back as a null Json. Cases use is_null() on the
      // result to show that an entry was deleted or kept.
      if (!head.executeStep()) return Json();
      Json lines = Json::array();
      // Ordering by id keeps the lines in the order they were inserted, which matters because the
      // cases compare the whole array and an array comparison depends on order.
      SQLite::Statement query(db,
                              "SELECT account_id, debit, credit FROM transaction_lines WHERE transaction_id = ? "
                              "ORDER BY id");
      query.bind(1, txn_id);
      while (query.executeStep()) {
        // Debit and credit stay whole cents, so 1,000.00 reads as 100000 and the comparison
        // involves no floating point.
        lines.push_back({query.getColumn(0).getInt64(), query.getColumn(1).getInt64(), query.getColumn(2).getInt64()});
      }
      return Json::array({head.getColumn(0).getString(), head.getColumn(1).getString(), head.getColumn(2).getString(),
                          head.getColumn(3).getString(), head.getColumn(4).getString(), lines});
    });
  }

  // The amount is a Json so that a case can send it as text ("400") or as a number (10); both
  // forms are used below. The raw reply is returned, which lets callers check refusals as well as
  // successes.
  static Reply pay(std::int64_t id, const Json& amount, const std::string& date, std::int64_t account = checking) {
    return client->post(path(id, "/payments"), {{"paid_date", date}, {"amount", amount}, {"bank_account_id", account}});
  }

  // Creates a draft and finalizes it in one go for cases that need an open invoice. It uses EXPECT
  // because a fatal ASSERT cannot be used in a function that returns a value; after a failure the
  // id is still returned and the case goes on.
  static std::int64_t finalized(const Json& draft) {
    const std::int64_t id = create(draft);
    const Reply reply = client->post(path(id, "/finalize"));
    EXPECT_EQ(reply.status, 200) << reply.body;
    return id;
  }

  // Collects the four figures from three separate endpoints, so a posting that reaches one
  // statement but not another shows up as a difference.
  static Figures figures(const std::string& today) {
    // The period runs from January 1 of the year in today: "2026-06-15" gives start=2026-01-01 and
    // end=2026-06-15.
    const Json pl = client->get("/api/reports/profit-loss?start=" + today.substr(0, 4) + "-01-01&end=" + today).json();
    const Json sheet = client->get("/api/reports/balance-sheet?date=" + today).json();
    // This request carries no date. Callers must therefore pass the current day, or the dashboard
    // figures would cover another period than the two reports.
    const Json dashboard = client->get("/api/dashboard").json();
    // Stays 0 when the dashboard does not list the checking account.
    double bank = 0;
    for (const Json& account : dashboard["bank_accounts"]) {
      if (account["id"] == checking) bank = account["balance"];
    }
    // The values fill Figures by position, so their order has to follow the order of its fields.
    return {pl["total_income"], sheet["total_assets"], bank, dashboard["ytd_income"]};
  }
};

// Compares doubles exactly, which works because the expected figures are whole amounts that a
// double holds without rounding. The checks are non-fatal, so one bad step reports each figure
// that is off, with the step's name.
void expect_figures(const Figures& got, const Figures& want,
                    const std::string& step) {
  EXPECT_EQ(got.income, want.income) << step << ": profit and loss income";
  EXPECT_EQ(got.assets, want.assets) << step << ": balance sheet assets";
  EXPECT_EQ(got.bank, want.bank) << step << ": checking on the dashboard";
  EXPECT_EQ(got.ytd_income, want.ytd_income) << step << ": dashboard income this year";
}

// Takes one invoice of 1,000.00 from draft through finalizing, two payments, the removal of both
// and the void. Income appears when the invoice is finalized, not when it is paid: a payment only
// moves value from receivables to checking, so income and total assets stay at 1000 until the void
// takes them back.
TEST_F(InvoicePostingsTest, EachStepPostsItsEntryAndMovesTheStatements) {
  const std::string today = today_iso();
  expect_figures(figures(today), {0, 0, 0, 0}, "empty books");

  Json draft = body(today);
  draft["invoice_number"] = "INV-1001";
  draft["memo"] = "Spring work";
  draft["property_tag"] = "Oak";
  // The total is 2 × 250 + 400 + 100 = 1000. Sales appears twice with services in between, to show
  // that lines of one account are added up even when they are not neighbours.
  draft["lines"] = Json::array({line(2, 250, sales, "A"), line(1, 400, services, "B"), line(1, 100, sales, "C")});
  const std::int64_t id = create(draft);
  expect_figures(figures(today), {0, 0, 0, 0}, "a draft posts nothing");

  Reply reply = client->post(path(id, "/finalize"));
  ASSERT_EQ(reply.status, 200) << reply.body;
  // Kept for the end of the case, where the void must leave this entry in place and the audit
  // detail and the invoice link must point to it.
  const std::int64_t posting = reply.json()["txn_id"];
  // The receivable is debited with the full 100000 cents. The two sales lines become a single
  // credit of 50000 + 10000 = 60000, next to 40000 for services, so debits and credits agree.
  EXPECT_EQ(entry(posting), Json::array({today, "Invoice INV-1001 — Acme Tenants", "INV-1001", "Spring work", "Oak",
                                         {{receivable, 100000, 0}, {sales, 0, 60000}, {services, 0, 40000}}}));
  Json stored = invoice(id);
  EXPECT_EQ(stored["status"], "open");
  EXPECT_EQ(stored["txn_id"], posting);
  // Assets rise by the receivable alone; checking is still 0 because no money has come in.
  expect_figures(figures(today), {1000, 1000, 0, 1000}, "finalized");
  // With limit=1 the log answers its newest row, so this must be read before another request
  // writes to the log.
  EXPECT_EQ(client->get("/api/audit-log?limit=1").json()[0]["summary"],
            "Finalized INV-1001 (1,000.00) — posted to the ledger");

  reply = pay(id, "400", today);
  ASSERT_EQ(reply.status, 200) << reply.body;
  const std::int64_t first = reply.json()["txn_id"];
  // The whole object is compared, so an extra or absent field fails too. The status is still open
  // because 600 of the 1000 remains.
  EXPECT_EQ(reply.json(), Json({{"success", true}, {"txn_id", first}, {"status", "open"}, {"amount_paid", 400.0}}));
  // The request named neither a segment nor a memo: the entry takes "Oak" and the reference from
  // the invoice, and its notes stay empty.
  EXPECT_EQ(entry(first), Json::array({today, "Payment — Invoice INV-1001 — Acme Tenants", "INV-1001", "", "Oak",
                                       {{checking, 40000, 0}, {receivable, 0, 40000}}}));
  // Assets are now 400 in checking plus 600 still receivable, again 1000.
  expect_figures(figures(today), {1000, 1000, 400, 1000}, "partly paid");
  EXPECT_EQ(client->get("/api/audit-log?limit=1").json()[0]["summary"], "Payment 400.00 of " + today + " on INV-1001");

  // One cent above the 600.00 that is left, the smallest amount that must be refused.
  reply = pay(id, "600.01", today);
  EXPECT_EQ(reply.status, 400);
  EXPECT_EQ(reply.json()["error"], "That is more than the $600.00 still outstanding on this invoice.");

  // Sends the other accepted spelling of a payment: "date" in place of "paid_date", the account id
  // as text, and a memo whose outer spaces are gone when it reaches the entry's notes.
  reply = client->post(path(id, "/payments"),
                       {{"date", today}, {"amount", 600}, {"bank_account_id", std::to_string(checking)}, {"memo", " cheque 12 "}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  const std::int64_t second = reply.json()["txn_id"];
  // 400 + 600 equals the total exactly, which turns the status to paid.
  EXPECT_EQ(reply.json()["status"], "paid");
  EXPECT_EQ(entry(second), Json::array({today, "Payment — Invoice INV-1001 — Acme Tenants", "INV-1001", "cheque 12",
                                        "Oak", {{checking, 60000, 0}, {receivable, 0, 60000}}}));
  expect_figures(figures(today), {1000, 1000, 1000, 1000}, "paid");
  stored = invoice(id);
  EXPECT_EQ(stored["derived_status"], "paid");
  EXPECT_EQ(stored["balance"], 0.0);
  // Fatal, because the next steps index into the payments.
  ASSERT_EQ(stored["payments"].size(), 2u);
  // A fully paid invoice is refused for the amount, with 0.00 outstanding, and not with a sentence
  // about its status.
  reply = pay(id, "0.01", today);
  EXPECT_EQ(reply.json()["error"], "That is more than the $0.00 still outstanding on this invoice.");

  const std::int64_t first_payment = stored["payments"][0]["id"];
  // Removes the 400 payment. What is left is 600 paid and 400 due, so the invoice must fall back
  // from paid to open.
  reply = client->del(path(id, "/payments/" + std::to_string(first_payment)));
  ASSERT_EQ(reply.json(), Json({{"success", true}})) << reply.body;
  EXPECT_TRUE(entry(first).is_null()) << "the payment's entry goes with it";
  stored = invoice(id);
  EXPECT_EQ(stored["status"], "open");
  EXPECT_EQ(stored["amount_paid"], 600.0);
  EXPECT_EQ(stored["balance"], 400.0);
  // The 400 goes back from checking to receivables: 600 + 400 keeps assets at 1000, and income
  // does not move.
  expect_figures(figures(today), {1000, 1000, 600, 1000}, "a payment removed");
  EXPECT_EQ(client->get("/api/audit-log?limit=1").json()[0]["summary"],
            "Removed payment 400.00 of " + today + " from INV-1001");

  // The 600 payment is still recorded, so the void has to be refused until it is removed as well.
  reply = client->post(path(id, "/void"), {{"date", today}});
  EXPECT_EQ(reply.status, 409);
  EXPECT_EQ(reply.json()["error"],
            "This invoice has payments recorded against it. Remove the payments first, then void it.");
  // The invoice was read again after the first removal, so index 0 is now the 600 payment. An
  // older copy would give the id of the payment already deleted.
  ASSERT_EQ(client->del(path(id, "/payments/" + stored["payments"][0]["id"].dump())).status, 200);

  reply = client->post(path(id, "/void"), {{"date", today}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  const std::int64_t reversal = reply.json()["txn_id"];
  // The reversal has the lines of the finalizing entry in the same order with debit and credit
  // swapped. The invoice's memo is not carried over, so the notes are empty.
  EXPECT_EQ(entry(reversal), Json::array({today, "VOID — Invoice INV-1001", "INV-1001", "", "Oak",
                                          {{receivable, 0, 100000}, {sales, 60000, 0}, {services, 40000, 0}}}));
  EXPECT_FALSE(entry(posting).is_null()) << "the finalizing entry stays";
  stored = invoice(id);
  EXPECT_EQ(stored["status"], "void");
  // The reversal is stored in a field of its own beside txn_id, which is how the link lookup below
  // can tell the two entries apart.
  EXPECT_EQ(stored["void_txn_id"], reversal);
  EXPECT_EQ(stored["balance"], 0.0);
  // Both entries remain in the ledger and cancel out: 1000 − 1000 on income and on receivables,
  // while checking is empty since both payments were removed.
  expect_figures(figures(today), {0, 0, 0, 0}, "voided");
  const Json audit = client->get("/api/audit-log?limit=1").json()[0];
  EXPECT_EQ(audit["summary"], "Voided INV-1001 (1,000.00) — reversing entry posted");
  // The list row supplies the id; the detail is fetched with a request of its own.
  const Json detail = client->get("/api/audit-log/" + audit["id"].dump()).json()["detail"];
  EXPECT_EQ(detail["original_txn_id"], posting);
  EXPECT_EQ(detail["after"]["Reversing entry"], "#" + std::to_string(reversal));

  struct Link {
    std::int64_t txn;
    Json answer;
  };
  // The finalizing and the reversing entry name the same invoice and the same status, and differ
  // in kind. An id without a transaction is answered with linked false and no further fields.
  for (const Link& l : std::vector<Link>{
           {posting, {{"linked", true}, {"kind", "invoice"}, {"invoice_id", id}, {"invoice_number", "INV-1001"},
                      {"status", "void"}}},
           {reversal, {{"linked", true}, {"kind", "void"}, {"invoice_id", id}, {"invoice_number", "INV-1001"},
                       {"status", "void"}}},
           {999999, {{"linked", false}}}}) {
    EXPECT_EQ(client->get("/api/transactions/" + std::to_string(l.txn) + "/invoice-link").json(), l.answer) << l.txn;
  }
}

// Prepares one invoice for each state, sends requests that must be refused, and then shows that
// the ledger and the open invoice are as they were. The segment rule comes last because it needs a
// company setting changed.
TEST_F(InvoicePostingsTest, RefusalsAnswerStatusAndSentence) {
  const std::int64_t draft = create(body("2026-06-01"));
  // Totals 100.00 with nothing paid, which is the limit that the 100.01 payment below has to
  // exceed.
  const std::int64_t open = finalized(body("2026-06-01", 1, 100));
  const std::int64_t voided = finalized(body("2026-06-01"));
  ASSERT_EQ(client->post(path(voided, "/void")).status, 200);
  // Left as a draft, since finalizing it is itself one of the refusals.
  const std::int64_t zero = create(body("2026-06-01", 1, 0));
  const std::int64_t paid = finalized(body("2026-06-01", 1, 10));
  ASSERT_EQ(pay(paid, 10, "2026-06-02").status, 200);
  const std::int64_t no_lines = create(body("2026-06-01"));
  // The lines are deleted straight from the table, so the finalize check for an invoice without
  // lines is reached whatever the create request accepts.
  get_db([&](SQLite::Database& db) { db.exec("DELETE FROM invoice_lines WHERE invoice_id = " + std::to_string(no_lines)); });
  const std::string open_number = invoice(open)["invoice_number"];

  // The request is held as a function so that it is sent inside the loop, after the entries have
  // been counted, and not while the table is being built.
  struct Case {
    std::string what;
    std::function<Reply()> send;
    int status;
    std::string error;
  };
  // Answers a function that sends a valid payment with the given fields changed. The inner lambda
  // copies id and changes because both are parameters that no longer exist when the loop calls it.
  const auto payment = [&](std::int64_t id, Json changes) {
    return [=] {
      Json sent = {{"paid_date", "2026-06-03"}, {"amount", 10}, {"bank_account_id", checking}};
      // A change overwrites a field or adds one. A null is sent as null, not dropped, which is how
      // the fallback from paid_date to date is reached. An empty {} arrives as null and changes
      // nothing.
      for (auto it = changes.begin(); it != changes.end(); ++it) sent[it.key()] = it.value();
      return client->post(path(id, "/payments"), sent);
    };
  };
  // The table also pins which check comes first. A draft paid with the date "bad" answers 409 for
  // being a draft, but with a number as the date it answers 400, and an object as amount gives 400
  // even for invoice 999999, which does not exist. Types are thus checked before the invoice, and
  // the content of a well-typed date after its state.
  const std::vector<Case> cases = {
      {"finalize missing", [] { return client->post(path(999999, "/finalize")); }, 404, "Invoice not found."},
      {"finalize open", [&] { return client->post(path(open, "/finalize")); }, 409, "This invoice is already Open."},
      {"finalize paid", [&] { return client->post(path(paid, "/finalize")); }, 409, "This invoice is already Paid."},
      {"finalize void", [&] { return client->post(path(voided, "/finalize")); }, 409, "This invoice is already void."},
      {"finalize zero", [&] { return client->post(path(zero, "/finalize")); }, 400,
       "An invoice must total more than zero before it can be finalized."},
      {"finalize no lines", [&] { return client->post(path(no_lines, "/finalize")); }, 400,
       "This invoice has no line items."},
      {"pay missing", payment(999999, {}), 404, "Invoice not found."},
      {"pay draft", payment(draft, {{"paid_date", "bad"}}), 409, "Finalize this invoice before recording a payment."},
      {"pay void", payment(voided, {}), 409, "This invoice has been voided."},
      {"pay no date", payment(open, {{"paid_date", " "}}), 400, "A payment date is required."},
      {"pay date fallback", payment(open, {{"paid_date", ""}, {"date", "06/03/2026"}}), 400,
       "Invalid payment date '06/03/2026' — expected YYYY-MM-DD."},
      {"pay bad amount", payment(open, {{"amount", "ten"}}), 400, "Invalid payment amount 'ten'."},
      {"pay zero", payment(open, {{"amount", 0}}), 400, "The payment amount must be greater than zero."},
      {"pay negative", payment(open, {{"amount", "-5"}}), 400, "The payment amount must be greater than zero."},
      {"pay over", payment(open, {{"amount", 100.01}}), 400,
       "That is more than the $100.00 still outstanding on this invoice."},
      {"pay no account", payment(open, {{"bank_account_id", "x"}}), 400, "A deposit account is required."},
      {"pay unknown account", payment(open, {{"bank_account_id", 999999}}), 400,
       "Unknown or inactive deposit account."},
      {"pay liability", payment(open, {{"bank_account_id", credit_card}}), 400,
       "A payment must be deposited into an asset account. \"Credit Cards\" is a liability account."},
      {"pay into receivables", payment(open, {{"bank_account_id", receivable}}), 400,
       "A payment cannot be deposited into Accounts Receivable — choose the bank or cash account the money actually "
       "went into."},
      // A field of the wrong type is refused at the edge, before the invoice is looked at.
      {"pay date a number", payment(open, {{"paid_date", 20260603}}), 400,
       "Invalid payment date 20260603 — expected YYYY-MM-DD."},
      {"pay draft, date a number", payment(draft, {{"paid_date", 20260603}}), 400,
       "Invalid payment date 20260603 — expected YYYY-MM-DD."},
      {"pay fallback date a list", payment(open, {{"paid_date", nullptr}, {"date", Json::array({"2026-06-03"})}}), 400,
       "Invalid payment date [\"2026-06-03\"] — expected YYYY-MM-DD."},
      {"pay amount true", payment(open, {{"amount", true}}), 400, "Invalid payment amount true."},
      {"pay amount an object", payment(999999, {{"amount", {{"value", 10}}}}), 400,
       "Invalid payment amount {\"value\":10}."},
      {"pay account true", payment(open, {{"bank_account_id", true}}), 400, "Invalid bank_account_id true."},
      {"pay account a fraction", payment(open, {{"bank_account_id", 1.5}}), 400, "Invalid bank_account_id 1.5."},
      {"pay memo a number", payment(open, {{"memo", 1041}}), 400, "The memo must be text."},
      {"pay a list", [&] { return client->post(path(open, "/payments"), Json::array({10})); }, 400,
       "Invalid request body (expected a JSON object)."},
      {"remove payment of another invoice", [&] {
         // The payment exists but belongs to the paid invoice. Asking for it under the open one
         // must give 404, so a payment can be removed only through its own invoice.
         const std::int64_t pid = invoice(paid)["payments"][0]["id"];
         return client->del(path(open, "/payments/" + std::to_string(pid)));
       }, 404, "Payment not found."},
      {"void missing", [] { return client->post(path(999999, "/void")); }, 404, "Invoice not found."},
      {"void on a date that does not exist", [&] { return client->post(path(open, "/void"), {{"date", "2026-02-30"}}); },
       400, "Invalid void date '2026-02-30' — expected YYYY-MM-DD."},
      {"void on a date that is no text", [&] { return client->post(path(open, "/void"), {{"date", 20260105}}); },
       400, "Invalid void date 20260105 — expected YYYY-MM-DD."},
      {"void twice", [&] { return client->post(path(voided, "/void")); }, 409, "This invoice is already void."},
      {"void draft", [&] { return client->post(path(draft, "/void")); }, 409,
       "A draft invoice has not been posted — delete it instead of voiding it."},
      {"void paid", [&] { return client->post(path(paid, "/void")); }, 409,
       "This invoice has payments recorded against it. Remove the payments first, then void it."},
      {"edit the posting", [&] {
         // The replacement entry balances, 1 against 1, so the refusal comes from the entry's tie
         // to the invoice and not from its amounts.
         return client->put("/api/transactions/" + invoice(open)["txn_id"].dump(),
                            {{"date", "2026-06-01"}, {"description", "x"},
                             {"lines", Json::array({{{"account_id", checking}, {"debit", 1}},
                                                    {{"account_id", sales}, {"credit", 1}}})}});
       }, 409,
       "This entry was posted by invoice " + open_number + ". To change it, use the Invoices screen — a draft can be "
       "edited freely, and a finalized invoice can be voided."},
      {"delete the payment entry", [&] {
         return client->del("/api/transactions/" + invoice(paid)["payments"][0]["txn_id"].dump());
       }, 409,
       "This entry is a payment against invoice " + invoice(paid)["invoice_number"].get<std::string>() +
           ". To remove it, open that invoice and undo the payment, so the invoice balance stays in step with the "
           "ledger."},
  };
  // Counted after the setup has posted its entries and before the first refused request.
  const std::size_t entries = client->get("/api/transactions?limit=1000").json().size();
  for (const Case& c : cases) {
    const Reply reply = c.send();
    EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.body;
    // An answer without an error field yields an empty string here, so a request that wrongly
    // succeeds is reported under its name.
    EXPECT_EQ(reply.json().value("error", ""), c.error) << c.what;
  }
  EXPECT_EQ(client->get("/api/transactions?limit=1000").json().size(), entries) << "refusals post nothing";
  EXPECT_EQ(invoice(open)["amount_paid"], 0.0);

  // With the rule on, the draft is refused for having no segment, although nothing else about it
  // has changed.
  ASSERT_EQ(client->put("/api/company/profile", {{"segment_required", true}}).status, 200);
  Reply reply = client->post(path(draft, "/finalize"));
  EXPECT_EQ(reply.status, 400);
  EXPECT_EQ(reply.json()["error"],
            "This company requires a Segment on every entry. Edit this draft and choose one before finalizing it.");
  // The setting belongs to the company that later cases share, and they finalize invoices without
  // a segment, so it has to be switched off again.
  ASSERT_EQ(client->put("/api/company/profile", {{"segment_required", false}}).status, 200);

  const std::int64_t payment_txn = invoice(paid)["payments"][0]["txn_id"];
  // For a payment the link also carries the amount, which the links of the finalizing and
  // reversing entries do not have.
  EXPECT_EQ(client->get("/api/transactions/" + std::to_string(payment_txn) + "/invoice-link").json(),
            Json({{"linked", true}, {"kind", "payment"}, {"invoice_id", paid},
                  {"invoice_number", invoice(paid)["invoice_number"]}, {"status", "paid"}, {"amount", 10.0}}));
}

// A payment whose entry lines belong to a reconciliation cannot be removed; once that tie is gone,
// the same request succeeds and the invoice is open again.
TEST_F(InvoicePostingsTest, ReconciledPaymentStaysUntilTheReconciliationIsUndone) {
  const std::int64_t id = finalized(body("2026-07-01", 1, 50));
  ASSERT_EQ(pay(id, 50, "2026-07-02").status, 200);
  const Json payment = invoice(id)["payments"][0];
  const std::string txn = payment["txn_id"].dump();
  // Builds the reconciled state directly in the tables. Both statements share one connection, and
  // last_insert_rowid() is the new reconciliation only as long as no other insert comes between
  // them.
  get_db([&](SQLite::Database& db) {
    db.exec("INSERT INTO reconciliations (account_id, statement_date, statement_balance_cents, "
            "beginning_balance_cents, cleared_balance_cents) VALUES (" + std::to_string(checking) +
            ", '2026-07-31', 0, 0, 0)");
    db.exec("UPDATE transaction_lines SET cleared = 1, reconciliation_id = last_insert_rowid() WHERE transaction_id = " +
            txn);
  });
  Reply reply = client->del(path(id, "/payments/" + payment["id"].dump()));
  EXPECT_EQ(reply.status, 409);
  EXPECT_EQ(reply.json()["error"],
            "This payment is part of a completed reconciliation. Undo that reconciliation before removing the "
            "payment.");
  // The refused removal must not have touched the invoice.
  EXPECT_EQ(invoice(id)["status"], "paid");

  get_db([&](SQLite::Database& db) {
    // Only reconciliation_id is emptied and cleared stays 1, so the removal that follows shows
    // that the lock hangs on the reconciliation and not on the cleared mark.
    db.exec("UPDATE transaction_lines SET reconciliation_id = NULL WHERE transaction_id = " + txn);
  });
  reply = client->del(path(id, "/payments/" + payment["id"].dump()));
  EXPECT_EQ(reply.status, 200) << reply.body;
  EXPECT_TRUE(entry(std::stoll(txn)).is_null());
  EXPECT_EQ(invoice(id)["status"], "open");
}

// The invoice-link endpoint also answers for entries posted by bills. It must then name the bill,
// with kind "bill" and the bill's own id and number.
TEST_F(InvoicePostingsTest, TheLinkOfABillEntryIsTheBills) {
  const std::int64_t vendor = make_payee("Pipe Works", "vendor");
  std::int64_t repairs = 0;
  // The expense account is found by its code, so the case does not depend on the id it was given.
  for (const Json& a : client->get("/api/accounts").json()) {
    if (a["code"] == "6080") repairs = a["id"];
  }
  Reply reply = client->post("/api/bills", {{"vendor_id", vendor}, {"bill_number", "PW-9"}, {"bill_date", "2026-08-03"},
                                            {"lines", Json::array({{{"amount", 45}, {"expense_account_id", repairs}}})}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  const std::int64_t bill = reply.json()["id"];
  reply = client->post("/api/bills/" + std::to_string(bill) + "/post");
  ASSERT_EQ(reply.status, 200) << reply.body;
  // Single fields are compared here, not the whole object, so the answer may hold more than these
  // four.
  const Json link = client->get("/api/transactions/" + reply.json()["txn_id"].dump() + "/invoice-link").json();
  EXPECT_EQ(link["linked"], true) << link.dump();
  EXPECT_EQ(link["kind"], "bill") << link.dump();
  EXPECT_EQ(link["bill_id"], bill) << link.dump();
  EXPECT_EQ(link["bill_number"], "PW-9") << link.dump();
}

// The segment belongs to the invoice as a whole: changing it on the finalizing entry or on a
// payment entry must reach the invoice and the other entries too.
TEST_F(InvoicePostingsTest, ASegmentChangedOnAnyEntryMovesTheInvoiceAndAllItsEntries) {
  const std::int64_t id = finalized(body("2026-08-01", 1, 80));
  ASSERT_EQ(pay(id, 30, "2026-08-02").status, 200);
  const Json stored = invoice(id);
  const std::string number = stored["invoice_number"];

  Reply reply = client->patch("/api/transactions/" + stored["txn_id"].dump() + "/segment", {{"property_tag", "Elm"}});
  EXPECT_EQ(reply.json(), Json({{"success", true}, {"property_tag", "Elm"}, {"document", "invoice " + number}}));
  EXPECT_EQ(invoice(id)["property_tag"], "Elm");

  // A second value is used on purpose. If this change did not spread, the invoice and the
  // finalizing entry would still read "Elm" from the step before.
  reply = client->patch("/api/transactions/" + stored["payments"][0]["txn_id"].dump() + "/segment",
                        {{"property_tag", "Oak"}});
  EXPECT_EQ(reply.json(), Json({{"success", true}, {"property_tag", "Oak"}, {"document", "invoice " + number}}));
  EXPECT_EQ(invoice(id)["property_tag"], "Oak") << "a payment entry moves its invoice and every entry of it";
  // Checks the tag on the two entries themselves, since the invoice could carry the new segment
  // while its entries kept the old one.
  for (const Json& row : client->get("/api/transactions?limit=1000").json()) {
    if (row["id"] == stored["txn_id"] || row["id"] == stored["payments"][0]["txn_id"]) {
      EXPECT_EQ(row["property_tag"], "Oak") << row.dump();
    }
  }
}

// What counts is the date of the entry to be posted, not that of the invoice: the open invoice is
// dated after the closed period, yet a payment or void dated inside it is refused.
TEST_F(InvoicePostingsTest, ClosedPeriodRefusesPostingsInsideIt) {
  // Created while the books are still open; only finalizing it is tried after the close.
  const std::int64_t draft = create(body("2024-06-30"));
  const std::int64_t open = finalized(body("2025-03-01"));
  ASSERT_EQ(client->post("/api/book-close", {{"closed_through", "2024-12-31"}}).status, 200);
  const std::size_t entries = client->get("/api/transactions?limit=1000").json().size();

  // The payment is dated 2024-12-31, the closing day itself, which shows that the last day is
  // included. The void falls in the middle of the period.
  const std::vector<std::pair<std::string, std::function<Reply()>>> writes = {
      {"finalize", [&] { return client->post(path(draft, "/finalize")); }},
      {"payment", [&] { return pay(open, 10, "2024-12-31"); }},
      {"void", [&] { return client->post(path(open, "/void"), {{"date", "2024-07-01"}}); }},
  };
  for (const auto& [what, write] : writes) {
    const Reply reply = write();
    EXPECT_EQ(reply.status, 409) << what << ": " << reply.body;
    // Only the opening of the sentence is compared, so its ending may differ between the three
    // operations.
    EXPECT_NE(reply.json().value("error", "").find("The books are closed through 2024-12-31"), std::string::npos)
        << what;
  }
  EXPECT_EQ(client->get("/api/transactions?limit=1000").json().size(), entries);
  EXPECT_EQ(invoice(draft)["status"], "draft");
  // No trace of a half-done finalize: the draft has neither a new status nor an entry id.
  EXPECT_EQ(invoice(draft)["txn_id"], nullptr);
  EXPECT_EQ(invoice(open)["status"], "open");
  EXPECT_EQ(invoice(open)["payments"], Json::array());

  Reply reply = client->post(path(open, "/void"), {{"date", "2026-02-30"}});
  EXPECT_EQ(reply.status, 400) << "an unreadable void date is refused, never taken for today";
  EXPECT_EQ(invoice(open)["status"], "open");
  // An empty date is accepted where an impossible one is not. Today lies after the closing date,
  // so the void goes through and its entry, whose element 0 is the date, carries today.
  reply = client->post(path(open, "/void"), {{"date", ""}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(entry(reply.json()["txn_id"])[0], today_iso()) << "an empty void date is today";
}

}  // namespace
}  // namespace quilby::test
