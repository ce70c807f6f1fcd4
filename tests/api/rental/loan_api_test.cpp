/*
 * Drives the loan endpoints over HTTP against one open company and checks the answers together
 * with what they leave in the ledger, the audit log and the report page. The suite set-up opens
 * the company once and fills a map from account code to id, which the request helpers then use. A
 * typical case creates a loan, asks for a suggested split, records payments and reads the loan or
 * its entries back. Loans, accounts and the closing date carry over from case to case, so a case
 * that alters accounts or closes the books has to put them back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "open_company_suite.h"
#include "test_app.h"
#include "vault/get_db.h"

namespace quilby::test {
namespace {

// One unlocked company for the suite; each case makes its own loans.
class LoanApiTest : public OpenCompanySuite<LoanApiTest> {
 protected:
  // Account ids are handed out by the server, so the cases name accounts by code and translate
  // them through this map. The check on 1000 reports an unexpected chart here, before it turns up
  // as an exception from a lookup in some later case.
  static void SetUpTestSuite() {
    open_company("Loan Test", "password-loans");
    for (const Json& a : client->get("/api/accounts").json()) codes[a["code"].get<std::string>()] = a["id"];
    ASSERT_TRUE(codes.contains("1000"));
  }
  // An empty date reopens the books. One case closes them through 2025-03-31; if it broke off
  // before reopening, the 2025-02-01 payments of later cases would be refused with 409. TearDown
  // runs even after a fatal assertion, which makes this the dependable place for it.
  void TearDown() override { client->post("/api/book-close", {{"closed_through", ""}}); }

  // A code that is not in the chart throws std::out_of_range and fails the case, where operator[]
  // would quietly insert id 0 and send that.
  static std::int64_t id_of(const std::string& code) { return codes.at(code); }

  // The figures are Json and not double so that a case can send a number, a numeric string or
  // nonsense through the same builder. Optional keys such as amount or opening_entry_account_id
  // are left out here and added by the cases that need them.
  static Json loan_body(const std::string& lender, const Json& opening, const Json& rate, const Json& payment,
                        const Json& escrow) {
    return {{"property_tag", "Maple"}, {"lender", lender}, {"opening", opening}, {"opening_on", "2025-01-01"},
            {"rate_pct", rate},        {"payment", payment}, {"escrow", escrow}};
  }

  // Uses EXPECT because gtest's ASSERT macros need a function returning void. A refused request is
  // therefore reported here and the case goes on, with id 0 when the answer carries none.
  static std::int64_t create(const Json& body) {
    const Reply reply = client->post("/api/loans", body);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json().value("id", std::int64_t{0});
  }

  // The rest is appended as it stands, so it must bring its own slash or question mark.
  static std::string path(std::int64_t loan, const std::string& rest = "") {
    return "/api/loans/" + std::to_string(loan) + rest;
  }

  // Records a payment from checking; the split is the suggested one unless given.
  static Json pay(std::int64_t loan, const std::string& date, const Json& total, const Json& split = Json::object()) {
    // The split is laid over the three basic keys. With the default empty object no interest,
    // principal or escrow is sent and the server divides the total itself: 502.5 against 500.00 at
    // 6 % is taken as 2.50 interest and 500.00 principal.
    Json body = {{"pay_date", date}, {"bank_account_id", id_of("1000")}, {"total", total}};
    body.update(split);
    const Reply reply = client->post(path(loan, "/payments"), body);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json();
  }

  // The status is not checked, so a refusal shows up as an object that differs from the expected
  // one.
  static Json next(std::int64_t loan, const std::string& query = "") {
    return client->get(path(loan, "/next" + query)).json();
  }

  // (account code, debit, credit) of each line of an entry, and its header.
  static Json entry(std::int64_t transaction_id) {
    // The entry is searched for in the list, so it has to be among the 1000 rows asked for.
    const Json entries = client->get("/api/transactions?limit=1000").json();
    for (const Json& row : entries) {
      if (row["id"] != transaction_id) continue;
      Json lines = Json::array();
      // Three values in braces become a JSON array, because only lists made wholly of string-keyed
      // pairs turn into objects. The expected lines in the cases are written the same way, so both
      // sides compare as arrays of arrays, in the order the server lists the lines.
      for (const Json& l : row["lines"]) lines.push_back({l["account_code"], l["debit"], l["credit"]});
      return {{"date", row["date"]}, {"description", row["description"]}, {"property_tag", row["property_tag"]},
              {"lines", lines}};
    }
    // Null stands for an entry that was not found, which the ledger case uses to tell whether an
    // entry survived.
    return nullptr;
  }

  // Static because gtest builds a new fixture object for each case, while the map is filled once
  // by the static set-up.
  static inline std::map<std::string, std::int64_t> codes;
};

// 10,000.00 at 6 % with 500.00 a month of which 50.00 is escrow, worked by hand:
// interest is balance x 0.5 %, rounded half up.
TEST_F(LoanApiTest, PaymentsFollowTheHandWorkedSchedule) {
  // After 50.00 of escrow, 450.00 a month is left for the debt. At 0.5 % a month 10,000.00 takes
  // about 23.6 such payments, and the started month counts, hence 24 remaining.
  const std::int64_t loan = create(loan_body("First Bank", "10000", 6, "500", 50));
  Json object = client->get(path(loan, "?year=2025")).json();
  EXPECT_EQ(object["loan_account_name"], "Mortgages Payable");
  EXPECT_EQ(object["interest_account_name"], "Mortgage Interest");
  EXPECT_EQ(object["escrow_account_name"], "Escrow Held by Lender");
  EXPECT_EQ(object["months_remaining"], 24);

  struct Step {
    std::string date;
    Json asked;  // null: the regular payment
    double total, interest, principal, escrow, balance;
  };
  // Each row starts from the balance of the row above. In April 9,198.00 x 0.5 % is 45.99, so 600
  // leaves 600 - 45.99 - 50.00 = 504.01 of principal and a balance of 8,693.99. Extra money goes
  // to principal, and so does a shortfall: escrow stays at 50.00 in both cases.
  const std::vector<Step> steps = {
      {"2025-02-01", nullptr, 500, 50.00, 400.00, 50.00, 9600.00},
      {"2025-03-01", nullptr, 500, 48.00, 402.00, 50.00, 9198.00},
      {"2025-04-01", 600, 600, 45.99, 504.01, 50.00, 8693.99},  // more than scheduled
      {"2025-05-01", 300, 300, 43.47, 206.53, 50.00, 8487.46},  // less; 43.46995 rounds up
  };
  for (const Step& s : steps) {
    // Puts the payment date into any failure message inside the loop, including those raised
    // within pay.
    SCOPED_TRACE(s.date);
    const Json proposed = next(loan, s.asked.is_null() ? "" : "?total=" + s.asked.dump());
    // At this point object still holds the loan as it was before the payment, so its balance must
    // equal the one in the suggestion. Comparing whole objects also proves that no excess or note
    // is added to an ordinary payment. The amounts are compared exactly, so an unrounded
    // 45.990000001 would fail.
    EXPECT_EQ(proposed, Json({{"balance", object["balance"]},
                              {"total", s.total},
                              {"interest", s.interest},
                              {"principal", s.principal},
                              {"escrow", s.escrow}}));
    // The screen sends the proposed figures back as the user saw them.
    const Json answer = pay(loan, s.date, proposed["total"],
                            {{"interest", proposed["interest"]}, {"principal", proposed["principal"]}, {"escrow", proposed["escrow"]}});
    // Carries the loan returned by this payment into the next round, where its balance is compared
    // with the next suggestion.
    object = answer["loan"];
    EXPECT_EQ(object["balance"], s.balance);
  }
  EXPECT_EQ(object["payments"].size(), 4u);
  // Sums of the rows above: principal 400.00 + 402.00 + 504.01 + 206.53 = 1,512.54, and four times
  // 50.00 of escrow. The year's interest is 50.00 + 48.00 + 45.99 + 43.47 = 187.46, and a year
  // without payments gives zero, not an error.
  EXPECT_EQ(object["principal_paid"], 1512.54);
  EXPECT_EQ(object["escrow_balance"], 200.0);
  EXPECT_EQ(client->get(path(loan, "?year=2025")).json()["interest_year"], 187.46);
  EXPECT_EQ(client->get(path(loan, "?year=2024")).json()["interest_year"], 0.0);

  const Json first = object["payments"][0];
  EXPECT_EQ(first["account_name"], "Checking Account");
  // The three debits, 50.00 interest, 400.00 principal and 50.00 escrow, must add up to the single
  // 500.00 credit to checking. The loan's property tag has to reach the entry as well.
  EXPECT_EQ(entry(first["txn_id"]),
            Json({{"date", "2025-02-01"}, {"description", "First Bank loan payment"}, {"property_tag", "Maple"},
                  {"lines", {{"6150", 50.0, 0.0}, {"2600", 400.0, 0.0}, {"1350", 50.0, 0.0}, {"1000", 0.0, 500.0}}}}));
  // The log answers newest first, so a limit of 1 returns the row of the latest action, here the
  // fourth payment.
  const Json audit = client->get("/api/audit-log?limit=1").json();
  EXPECT_EQ(audit[0]["summary"], "Payment 300.00 to First Bank (interest 43.47, principal 206.53)");
  EXPECT_EQ(audit[0]["entity"], "loan");

  // The lender pays the property tax out of escrow: the expense is incurred then.
  Reply reply = client->post(path(loan, "/payments"), {{"kind", "escrow_out"}, {"date", "2025-06-15"},
                                                       {"amount", "150"}, {"account_id", id_of("6900")}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  object = reply.json()["loan"];
  // 200.00 paid in less the 150.00 payout. The payout is listed among the payments as the fifth
  // row, and its entry credits the escrow account, leaving checking and the loan account
  // untouched.
  EXPECT_EQ(object["escrow_balance"], 50.0);
  EXPECT_EQ(object["balance"], 8487.46) << "a payout repays nothing";
  EXPECT_EQ(entry(object["payments"][4]["txn_id"])["lines"], Json({{"6900", 150.0, 0.0}, {"1350", 0.0, 150.0}}));
  EXPECT_EQ(client->get("/api/audit-log?limit=1").json()[0]["summary"], "Escrow paid out 150.00 — First Bank");

  // The listing is not tied to one loan, so these totals match this loan's figures only while no
  // other loan adds to them. This case is declared first, and gtest runs cases in declaration
  // order unless told to shuffle.
  const Json listing = client->get("/api/loans?year=2025").json();
  EXPECT_EQ(listing["year"], 2025);
  EXPECT_EQ(listing["total_escrow"], 50.0);

  const Reply page = client->get("/reports/loans?year=2025");
  ASSERT_EQ(page.status, 200);
  for (const std::string shown : {"<td class=\"num\" data-value=\"year_interest\">187.46</td>",
                                  "<td class=\"num\" data-value=\"total_principal\">1,512.54</td>",
                                  "<td class=\"num\" data-value=\"total_balance\">8,487.46</td>",
                                  "Paid from escrow: Other Expenses"}) {
    EXPECT_NE(page.body.find(shown), std::string::npos) << shown;
  }
}

// A payment beyond what is owed is never dressed up as interest: the
// suggestion keeps the month's interest, repays the balance and names the rest.
TEST_F(LoanApiTest, AFinalPaymentClearsTheBalanceAndNoMore) {
  // One month on 500.00 at 6 % costs 2.50, so 1000 leaves 497.50 beyond the 502.50 that settles
  // the loan. With 100 the split is 2.50 and 97.50, and both excess and note have to be absent.
  const std::int64_t loan = create(loan_body("Last Bank", 500, 6, 1000, 0));
  EXPECT_EQ(next(loan), Json({{"balance", 500.0}, {"total", 1000.0}, {"interest", 2.5}, {"principal", 500.0},
                              {"escrow", 0.0}, {"excess", 497.5},
                              {"note", "This payment is $497.50 more than the $500.00 still owed."}}));
  EXPECT_EQ(next(loan, "?total=100"), Json({{"balance", 500.0}, {"total", 100.0}, {"interest", 2.5}, {"principal", 97.5}, {"escrow", 0.0}}));
  // The suggestion caps the principal and reports the rest, but recording is stricter: a total of
  // 1000 without a split is refused, not trimmed. The loan stays unchanged, so the 502.5 sent next
  // brings it to exactly zero.
  const Reply unsplit = client->post(path(loan, "/payments"),
                                     {{"pay_date", "2025-02-01"}, {"bank_account_id", id_of("1000")}, {"total", 1000}});
  EXPECT_EQ(unsplit.status, 400);
  EXPECT_EQ(unsplit.json()["error"], "That would repay more than the $500.00 still owed.");
  const Json object = pay(loan, "2025-02-01", 502.5)["loan"];
  EXPECT_EQ(object["balance"], 0.0);
  EXPECT_EQ(object["months_remaining"], 0);
  EXPECT_EQ(next(loan)["excess"], 1000.0) << "nothing owed: everything but escrow is beyond it";
}

// Sends a table of bad requests and checks that they left no audit row, then walks one payment
// through the states that block its removal: closed books first, a bank reconciliation second. The
// loan itself can go only after the payment has gone.
TEST_F(LoanApiTest, RefusalsAnswerStatusAndSentence) {
  const std::int64_t loan = create(loan_body("Refusal Bank", 1000, 6, 100, 0));
  // The body is taken by value, so the shared good and payment objects stay intact. Keys in the
  // changes replace existing ones or are added.
  auto with = [](Json body, const Json& changes) {
    body.update(changes);
    return body;
  };
  const Json good = loan_body("Refusal Bank", 1000, 6, 100, 10);
  const Json payment = {{"pay_date", "2025-02-01"}, {"bank_account_id", id_of("1000")}, {"total", 100}};
  struct Case {
    std::string method, path;
    Json body;
    int status;
    std::string error;
  };
  const std::string payments = path(loan, "/payments");
  // Each row pairs a request with the exact status and sentence. Several values sit just past a
  // limit or look plausible: escrow 101 of a payment of 100, a well-formed but non-existent
  // 2025-02-30, and parts of 5 and 94.99 that miss 100.00 by a cent. The last escrow_out row names
  // an acceptable expense account, so it gets as far as the escrow check and fails there, because
  // this loan never took any escrow in.
  const std::vector<Case> cases = {
      {"POST", "/api/loans", with(good, {{"opening_on", ""}}), 400, "A date for the balance is required."},
      {"POST", "/api/loans", with(good, {{"opening_on", "2025-13-01"}}), 400,
       "Invalid date for the balance '2025-13-01' — expected YYYY-MM-DD."},
      {"POST", "/api/loans", with(good, {{"rate_pct", "six"}}), 400, "Invalid interest rate 'six'."},
      {"POST", "/api/loans", with(good, {{"rate_pct", 101}}), 400, "The interest rate should be a yearly percentage, such as 6.5."},
      {"POST", "/api/loans", with(good, {{"payment", "x"}}), 400, "Invalid payment 'x'."},
      {"POST", "/api/loans", with(good, {{"amount", -1}}), 400, "Amount cannot be negative."},
      {"POST", "/api/loans", with(good, {{"opening", "1e15"}}), 400, "Amounts are limited to 999,999,999,999.99 (got '1e15')."},
      {"POST", "/api/loans", with(good, {{"escrow", -1}}), 400, "Escrow cannot be negative."},
      {"POST", "/api/loans", with(good, {{"escrow", 101}}), 400, "The escrow part cannot be more than the whole payment."},
      {"POST", "/api/loans", with(good, {{"opening", 0}}), 400, "What is the balance owed on this loan?"},
      {"POST", "/api/loans", with(good, {{"lender", " "}}), 400, "Who is the loan with?"},
      {"POST", "/api/loans", with(good, {{"loan_account_id", "abc"}}), 400, "Choose a liability account for the loan."},
      {"POST", "/api/loans", with(good, {{"loan_account_id", 999999}}), 400, "Unknown or inactive account."},
      {"POST", "/api/loans", with(good, {{"loan_account_id", id_of("1000")}}), 400,
       "\"Checking Account\" is a asset account; this needs a liability account for the loan."},
      {"POST", "/api/loans", with(good, {{"opening_entry_account_id", id_of("6900")}}), 400,
       "\"Other Expenses\" is a expense account; this needs an equity account to balance the opening entry."},
      {"PUT", path(loan), with(good, {{"rate_pct", -2}}), 400, "The interest rate should be a yearly percentage, such as 6.5."},
      {"PUT", path(999999), good, 404, "Loan not found."},
      {"DELETE", path(999999), Json::object(), 404, "Loan not found."},
      {"GET", path(999999, "/next"), Json::object(), 404, "Loan not found."},
      {"POST", payments, with(payment, {{"kind", "Refund"}}), 400, "Unknown kind 'Refund'."},
      {"POST", payments, with(payment, {{"kind", 7}}), 400, "Unknown kind '7'."},
      {"POST", payments, with(payment, {{"pay_date", ""}}), 400, "A payment date is required."},
      {"POST", payments, with(payment, {{"pay_date", "2025-02-30"}}), 400,
       "Invalid payment date '2025-02-30' — expected YYYY-MM-DD."},
      {"POST", path(999999, "/payments"), payment, 404, "Loan not found."},
      {"POST", payments, with(payment, {{"bank_account_id", nullptr}}), 400, "Choose the account the payment came out of."},
      {"POST", payments, with(payment, {{"bank_account_id", id_of("2600")}}), 400,
       "\"Mortgages Payable\" is a liability account; this needs the account the payment came out of."},
      {"POST", payments, with(payment, {{"total", "abc"}}), 400, "Invalid amount 'abc'."},
      {"POST", payments, with(payment, {{"total", 0}}), 400, "The payment must be more than zero."},
      {"POST", payments, with(payment, {{"interest", "x"}, {"principal", 95}}), 400, "The split must be three amounts."},
      {"POST", payments, with(payment, {{"interest", -5}, {"principal", 105}}), 400, "None of the three parts can be negative."},
      {"POST", payments, with(payment, {{"interest", 5}, {"principal", "94.99"}}), 400,
       "Interest, principal and escrow come to $99.99, but the payment is $100.00. They have to add up."},
      {"POST", payments, with(payment, {{"total", 1100}, {"principal", 1100}}), 400,
       "That would repay more than the $1,000.00 still owed."},
      {"POST", payments, {{"kind", "escrow_out"}, {"date", "2025-03-01"}, {"amount", "x"}}, 400, "Invalid amount 'x'."},
      {"POST", payments, {{"kind", "escrow_out"}, {"date", "2025-03-01"}, {"amount", 0}}, 400, "The amount must be more than zero."},
      {"POST", payments, {{"kind", "escrow_out"}, {"date", "2025-03-01"}, {"amount", 5}, {"account_id", id_of("1000")}}, 400,
       "\"Checking Account\" is a asset account; this needs the expense the lender paid — property taxes or insurance."},
      {"POST", payments, {{"kind", "escrow_out"}, {"date", "2025-03-01"}, {"amount", 5}, {"account_id", id_of("6020")}}, 400,
       "Only $0.00 of escrow has been paid in so far. If the lender really did pay more, record the escrow payments first."},
      {"DELETE", path(loan, "/payments/999999"), Json::object(), 404, "That payment no longer exists."},
  };
  // Counted after the loan was created, so only the refusals lie between the two counts. The
  // comparison holds as long as the log has fewer than 1000 rows, since a full answer could not
  // grow.
  const std::size_t audit_rows = client->get("/api/audit-log?limit=1000").json().size();
  for (const Case& c : cases) {
    const Reply reply = client->send(c.method, c.path, c.body.dump(), "application/json");
    EXPECT_EQ(reply.status, c.status) << c.method << " " << c.path << " " << c.body.dump();
    EXPECT_EQ(reply.json().value("error", ""), c.error) << c.method << " " << c.path << " " << c.body.dump();
  }
  EXPECT_EQ(client->get("/api/audit-log?limit=1000").json().size(), audit_rows) << "refusals write nothing";

  // A loan with a payment is kept until the payment goes; a closed period keeps both.
  const std::int64_t event = pay(loan, "2025-02-01", 100)["id"];
  Reply reply = client->del(path(loan));
  EXPECT_EQ(reply.status, 409);
  EXPECT_EQ(reply.json().value("error", ""),
            "This loan has payments recorded against it. Remove those first, or mark the loan closed instead.");
  // The closing date lies after 2025-02-01, so both removing that payment and adding another on
  // the same day are refused. The books are reopened before the reconciliation check; otherwise
  // its 409 could come from the closed period.
  ASSERT_EQ(client->post("/api/book-close", {{"closed_through", "2025-03-31"}}).status, 200);
  EXPECT_EQ(client->del(path(loan, "/payments/" + std::to_string(event))).status, 409);
  EXPECT_EQ(client->post(payments, payment).status, 409);
  ASSERT_EQ(client->post("/api/book-close", {{"closed_through", ""}}).status, 200);
  // A payment on a finished bank reconciliation stays.
  const std::string mark =
      "UPDATE transaction_lines SET reconciliation_id = ? WHERE transaction_id = "
      "(SELECT txn_id FROM loan_payments WHERE id = " + std::to_string(event) + ")";
  // The lines are marked directly in the database. The inserted reconciliation only supplies an id
  // to point at, so its amounts are zero, and the row id is read right after the insert, before
  // another insert could change it.
  get_db([&](SQLite::Database& db) {
    db.exec("INSERT INTO reconciliations (account_id, statement_date, statement_balance_cents, "
            "beginning_balance_cents, cleared_balance_cents) VALUES (" + std::to_string(id_of("1000")) + ", '2025-02-28', 0, 0, 0)");
    SQLite::Statement set(db, mark);
    set.bind(1, db.getLastInsertRowid());
    set.exec();
  });
  reply = client->del(path(loan, "/payments/" + std::to_string(event)));
  EXPECT_EQ(reply.status, 409);
  EXPECT_EQ(reply.json().value("error", ""),
            "This payment has been reconciled against a bank statement, so it cannot be removed. Record a correcting "
            "entry instead.");
  get_db([&](SQLite::Database& db) {
    SQLite::Statement clear(db, mark);
    // Binding an index without a value binds NULL, so the same statement that set the mark now
    // removes it from every line of the entry.
    clear.bind(1);
    clear.exec();
  });
  reply = client->del(path(loan, "/payments/" + std::to_string(event)));
  EXPECT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.json()["loan"]["balance"], 1000.0);
  EXPECT_EQ(client->get("/api/audit-log?limit=1").json()[0]["summary"], "Removed a payment of 100.00 and reversed its entry");
  EXPECT_EQ(client->del(path(loan)).json(), Json({{"success", true}}));
}

// Follows one loan through creation with an opening entry, an edit before any payment, an edit
// after one, and deletion. The opening balance and its date can be changed only while no payment
// exists.
TEST_F(LoanApiTest, OpeningEntryAndWhatAnEditMayChange) {
  Json body = loan_body("Opening Bank", "2,000", "6.5", 200, 0);
  // Replaces the text passed to the builder with a plain number. The amount of 2500 is stored
  // separately as the original sum, while the opening entry is made for the 2,000.00 still owed.
  body["opening"] = 2000;
  body["opening_entry_account_id"] = id_of("3000");
  body["amount"] = 2500;
  const std::int64_t loan = create(body);
  const Json object = client->get(path(loan)).json();
  EXPECT_EQ(object["escrow_account_id"], nullptr) << "no escrow part, no escrow account";
  EXPECT_EQ(object["original"], 2500.0);
  EXPECT_EQ(client->get("/api/audit-log?limit=1").json()[0]["summary"], "Opening Bank loan, balance 2,000.00");
  // The search covers the whole company, so a count of one requires that no earlier case has left
  // an opening entry behind.
  const Json entries = client->get("/api/transactions?search=Opening%20balance").json();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entry(entries[0]["id"]),
            Json({{"date", "2025-01-01"}, {"description", "Opening balance — Opening Bank loan"}, {"property_tag", "Maple"},
                  {"lines", {{"3000", 2000.0, 0.0}, {"2600", 0.0, 2000.0}}}}));

  Json change = {{"opening", 2100}, {"opening_on", "2025-01-02"}, {"rate_pct", 7}, {"payment", 250}, {"is_active", "0"}};
  EXPECT_EQ(client->put(path(loan), change).json(), Json({{"success", true}}));
  Json changed = client->get(path(loan)).json();
  EXPECT_EQ(changed["opening"], 2100.0);
  EXPECT_EQ(changed["opening_on"], "2025-01-02");
  EXPECT_EQ(changed["lender"], "Opening Bank") << "an empty lender keeps the stored one";
  EXPECT_EQ(changed["is_active"], 0);
  EXPECT_EQ(client->get("/api/audit-log?limit=1").json()[0]["summary"], "Updated Opening Bank loan");

  // The loan is inactive by now, and a payment on it is still accepted.
  pay(loan, "2025-02-01", 250);
  change["opening"] = 9999;
  change["opening_on"] = "garbage";  // not even looked at once a payment exists
  // The edit succeeds although the date is garbage, which shows that both opening fields are
  // ignored and not refused. The other fields go through the same request.
  EXPECT_EQ(client->put(path(loan), change).status, 200);
  changed = client->get(path(loan)).json();
  EXPECT_EQ(changed["opening"], 2100.0);
  EXPECT_EQ(changed["opening_on"], "2025-01-02");

  const std::int64_t event = changed["payments"][0]["id"];
  // The payment has to go first, because a loan with payments answers a delete with 409.
  client->del(path(loan, "/payments/" + std::to_string(event)));
  EXPECT_EQ(client->del(path(loan)).status, 200);
  EXPECT_EQ(client->get("/api/transactions?search=Opening%20balance").json().size(), 0u) << "the opening entry goes too";
}

TEST_F(LoanApiTest, MissingRoleAccountsAreCreatedUnderTheNextFreeCode) {
  // The two accounts are altered in different ways. 2600 gets another type and can no longer hold
  // a loan, so a new account is made under 2601. 6150 only gets another name, and since its type
  // still fits, it is used as it is.
  get_db([](SQLite::Database& db) {
    db.exec("UPDATE accounts SET type = 'asset', name = 'Old deposit' WHERE code = '2600'");
    db.exec("UPDATE accounts SET name = 'Home loan interest' WHERE code = '6150'");
  });
  const std::int64_t loan = create(loan_body("Fresh Bank", 1000, 5, 100, 0));
  const Json object = client->get(path(loan)).json();
  const Json accounts = client->get("/api/accounts").json();
  auto find = [&](std::int64_t id) {
    for (const Json& a : accounts) {
      if (a["id"] == id) return a;
    }
    return Json();
  };
  const Json created = find(object["loan_account_id"]);
  EXPECT_EQ(created["code"], "2601");
  EXPECT_EQ(created["name"], "Mortgages Payable");
  EXPECT_EQ(created["type"], "liability");
  EXPECT_EQ(created["description"], "What you still owe on property loans.");
  EXPECT_EQ(find(object["interest_account_id"])["code"], "6150") << "the conventional code of the right class";
  // Other cases expect the usual names and types, so both accounts are restored. The new 2601
  // account and this loan remain in the company.
  get_db([](SQLite::Database& db) {
    db.exec("UPDATE accounts SET type = 'liability', name = 'Mortgages Payable' WHERE code = '2600'");
    db.exec("UPDATE accounts SET name = 'Mortgage Interest' WHERE code = '6150'");
  });
}

}  // namespace

// Entries that belong to a loan must not be deleted through the general transaction endpoint, or
// the loan's balance would no longer agree with the ledger. The two messages differ because each
// kind of entry is removed in a different way.
TEST_F(LoanApiTest, TheLedgerRefusesHandChangesToLoanEntries) {
  Json body = loan_body("Harbor Bank", 1000, "5", 100, 0);
  body["opening_entry_account_id"] = id_of("3000");
  const std::int64_t loan = create(body);
  const Json paid = pay(loan, "2025-02-01", 100);
  // The search includes the dash, percent-encoded as UTF-8, and the start of the lender's name, so
  // opening entries of other loans do not count.
  const Json opening = client->get("/api/transactions?search=Opening%20balance%20%E2%80%94%20Harbor").json();
  ASSERT_EQ(opening.size(), 1u);
  const struct {
    Json txn_id;
    std::string message;
  } cases[] = {
      {opening[0]["id"],
       "This entry is the opening entry of the Harbor Bank loan. To remove it, use the Loans screen — a loan without "
       "payments can be deleted there and entered again."},
      {paid["loan"]["payments"][0]["txn_id"],
       "This entry is a payment on the Harbor Bank loan. To remove it, open that loan on the Loans screen and remove "
       "the payment, so the loan's balance stays in step with the ledger."},
  };
  for (const auto& c : cases) {
    const Reply reply = client->del("/api/transactions/" + c.txn_id.dump());
    EXPECT_EQ(reply.status, 409) << reply.body;
    EXPECT_EQ(reply.json()["error"], c.message);
    EXPECT_FALSE(entry(c.txn_id.get<std::int64_t>()).is_null()) << "the entry stays";
  }
}

}  // namespace quilby::test
