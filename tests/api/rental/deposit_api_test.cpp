#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "ledger/posting.h"
#include "open_company_suite.h"
#include "test_app.h"
#include "vault/get_db.h"

namespace quilby::test {
namespace {

// Turns an account code into the row id that the API expects. An unknown code gives 0 instead of
// throwing, so a mistyped code in a case shows up as a refusal from the server.
std::int64_t account_id(const std::string& code) {
  return get_db([&](SQLite::Database& db) {
    SQLite::Statement query(db, "SELECT id FROM accounts WHERE code = ?");
    query.bind(1, code);
    return query.executeStep() ? query.getColumn(0).getInt64() : std::int64_t{0};
  });
}

// An entry as the ledger holds it: its header, then "code debit credit memo" per line in order.
Json entry_of(std::int64_t txn) {
  return get_db([&](SQLite::Database& db) {
    SQLite::Statement head(db, "SELECT date, description, reference, notes, property_tag FROM transactions WHERE id = ?");
    head.bind(1, txn);
    // A null result means the header row is gone. The deletion checks rely on this to show that
    // reversing a movement removes its entry from the ledger.
    if (!head.executeStep()) return Json();
    Json entry = {{"date", head.getColumn(0).getString()},       {"description", head.getColumn(1).getString()},
                  {"reference", head.getColumn(2).getString()},  {"notes", head.getColumn(3).getString()},
                  {"property_tag", head.getColumn(4).getString()}, {"lines", Json::array()}};
    // Ordering by line id makes the result repeatable, so expected lines can be compared as an
    // ordered array with the first posted line first.
    SQLite::Statement lines(db,
                            "SELECT a.code, l.debit, l.credit, l.memo FROM transaction_lines l "
                            "JOIN accounts a ON a.id = l.account_id WHERE l.transaction_id = ? ORDER BY l.id");
    lines.bind(1, txn);
    while (lines.executeStep()) {
      // Debit and credit stay in whole cents, and an empty memo still leaves its separating space.
      // A 1,500.00 debit to 1000 with no memo therefore reads "1000 150000 0 " with a trailing
      // blank, which expected strings must include.
      entry["lines"].push_back(lines.getColumn(0).getString() + " " + std::to_string(lines.getColumn(1).getInt64()) +
                               " " + std::to_string(lines.getColumn(2).getInt64()) + " " + lines.getColumn(3).getString());
    }
    return entry;
  });
}

// The figure a cell of the printed report shows, by its data-value name.
std::string printed(const std::string& page, const std::string& name) {
  // The marker includes the closing quote and bracket, so it matches only a complete name on a
  // cell where data-value is the last attribute. The text up to the next tag is the figure:
  // data-value="difference">0.00< gives "0.00".
  const std::string marker = "data-value=\"" + name + "\">";
  const auto at = page.find(marker);
  if (at == std::string::npos) return "(missing)";
  const auto start = at + marker.size();
  return page.substr(start, page.find('<', start) - start);
}

class DepositApiTest : public OpenCompanySuite<DepositApiTest> {
 protected:
  static void SetUpTestSuite() { open_company("Deposit Test", "password-deposits"); }

  // The amount is Json so that a case can send text such as "1500.00" or a plain number such as
  // 900. The reference is built from the tenant's name, which lets a later check tell which
  // receipt an entry came from.
  static Json receipt(const std::string& date, const Json& amount, const std::string& tenant, const std::string& unit,
                      const std::string& property) {
    return {{"received_on", date},   {"amount", amount},     {"tenant_name", tenant}, {"unit", unit},
            {"property_tag", property}, {"held_account_id", account_id("1000")}, {"reference", "LEASE-" + tenant},
            {"notes", "at signing"}};
  }

  // For cases that need a deposit in place and do not test the receipt itself. A refusal is
  // recorded as a failure but does not stop the case, and an answer without an id yields 0.
  static std::int64_t receive(const Json& body) {
    const Reply reply = client->post("/api/deposits", body);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json().value("id", std::int64_t{0});
  }

  // Returns the whole reply without checking it, because the same helper serves both movements
  // that must succeed and ones that must be refused. It puts an account_id in every body, so a
  // case about a missing account has to build its own request.
  static Reply movement(std::int64_t deposit, const std::string& kind, const std::string& date, const Json& amount,
                        const std::string& code) {
    return client->post("/api/deposits/" + std::to_string(deposit) + "/events",
                        {{"kind", kind}, {"event_date", date}, {"amount", amount}, {"account_id", account_id(code)},
                         {"notes", kind + " note"}});
  }
};

// Follows one deposit from receipt to closing: 1,500.00 received, 100.00 added, 15.00 interest,
// 200.00 kept and 1,415.00 refunded, which brings the held amount to zero. The steps build on each
// other, so changing one amount shifts the held figure of every later step.
TEST_F(DepositApiTest, EachMovementPostsItsEntryAndMovesWhatIsHeld) {
  const Reply received = client->post("/api/deposits", receipt("2025-01-05", "1500.00", "Ann Lee", "2B", "Oak"));
  ASSERT_EQ(received.status, 200) << received.body;
  const std::int64_t id = received.json()["id"];
  EXPECT_EQ(entry_of(received.json()["txn_id"]),
            Json({{"date", "2025-01-05"}, {"description", "Security deposit — Ann Lee (2B)"}, {"reference", "LEASE-Ann Lee"},
                  {"notes", "at signing"}, {"property_tag", "Oak"}, {"lines", {"1000 150000 0 ", "2400 0 150000 "}}}));
  EXPECT_EQ(client->get("/api/audit-log?limit=1").json()[0]["summary"], "Deposit received from Ann Lee (1,500.00)");

  // The amount and the held figure are in dollars, while the lines use the cents format of
  // entry_of. The held figure and status describe the deposit after the step has been applied.
  struct Step {
    std::string kind, date, amount, account;
    std::string description;
    std::vector<std::string> lines;
    double held;
    std::string status;
    std::string audit;
  };
  // The kinds " Interest " and "REFUND" are spelled that way on purpose: both must be accepted
  // despite the blanks and capitals. Additions and interest credit 2400 and raise what is held,
  // while keep and refund debit it.
  const std::vector<Step> steps = {
      {"addition", "2025-02-01", "100", "1010", "Additional security deposit — Ann Lee (2B)",
       {"1010 10000 0 ", "2400 0 10000 "}, 1600, "held", "Additional deposit 100.00 — Ann Lee (2B)"},
      {" Interest ", "2025-12-31", "15", "6900", "Interest credited on security deposit — Ann Lee (2B)",
       {"6900 1500 0 ", "2400 0 1500 "}, 1615, "held", "Interest credited 15.00 — Ann Lee (2B)"},
      {"keep", "2026-01-10", "200", "4900", "Security deposit retained — Ann Lee (2B)",
       {"2400 20000 0 ", "4900 0 20000 "}, 1415, "held", "Kept 200.00 — Ann Lee (2B)"},
      {"REFUND", "2026-01-15", "1415.00", "1000", "Security deposit refunded — Ann Lee (2B)",
       {"2400 141500 0 ", "1000 0 141500 "}, 0, "closed", "Refunded 1,415.00 — Ann Lee (2B)"},
  };
  // The steps must run in order, and a failed one ends the case, since later held figures would be
  // meaningless without it.
  for (const Step& step : steps) {
    const Reply reply = movement(id, step.kind, step.date, step.amount, step.account);
    ASSERT_EQ(reply.status, 200) << step.kind << ": " << reply.body;
    const Json deposit = reply.json()["deposit"];
    // The newest movement is expected last in the list. The receipt is not among the events, so
    // after the loop index 0 is the addition, 1 the interest, 2 the keep and 3 the refund.
    const Json& event = deposit["events"].back();
    EXPECT_EQ(event["id"], reply.json()["id"]);
    // The notes are compared with the kind exactly as it was sent, blanks included, so trimming
    // applies to the kind but not to the notes.
    EXPECT_EQ(entry_of(event["txn_id"]),
              Json({{"date", step.date}, {"description", step.description}, {"reference", "LEASE-Ann Lee"},
                    {"notes", step.kind + " note"}, {"property_tag", "Oak"}, {"lines", step.lines}}))
        << step.kind;
    EXPECT_EQ(deposit["held"], step.held) << step.kind;
    EXPECT_EQ(deposit["status"], step.status) << step.kind;
    EXPECT_EQ(client->get("/api/audit-log?limit=1").json()[0]["summary"], step.audit);
  }
  const Json deposit = client->get("/api/deposits/" + std::to_string(id)).json();
  EXPECT_EQ(deposit["added"], 100.0);
  EXPECT_EQ(deposit["interest"], 15.0);
  EXPECT_EQ(deposit["kept"], 200.0);
  EXPECT_EQ(deposit["refunded"], 1415.0);
  EXPECT_EQ(deposit["events"][2]["kind_label"], "Kept");
  EXPECT_EQ(deposit["events"][2]["account_name"], "Other Income");

  // With nothing left, even one cent is too much, which pins the limit at exactly the held amount.
  Reply reply = movement(id, "refund", "2026-01-16", "0.01", "1000");
  EXPECT_EQ(reply.status, 400);
  EXPECT_EQ(reply.json()["error"], "Only $0.00 of this deposit is still held.");

  // Taking the interest back after the full refund leaves the deposit below zero: still closed, still reported.
  const std::string interest = deposit["events"][1]["id"].dump();
  // Removing the 15.00 interest after 1,415.00 has gone out leaves 1,500 + 100 - 200 - 1,415 =
  // -15.00. The event ids and txn_id come from the copy read before the removal, so the entry can
  // still be looked up once the event is gone.
  reply = client->del("/api/deposits/" + std::to_string(id) + "/events/" + interest);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.json()["deposit"]["held"], -15.0);
  EXPECT_EQ(reply.json()["deposit"]["status"], "closed");
  EXPECT_TRUE(entry_of(deposit["events"][1]["txn_id"]).is_null());
  EXPECT_EQ(client->get("/api/audit-log?limit=1").json()[0]["summary"],
            "Removed interest credited of 15.00 and reversed its entry");
  const std::string page = client->get("/reports/security-deposits?as_of=2026-02-01").body;
  EXPECT_NE(page.find("-15.00"), std::string::npos);
}

// Runs the refusals against one live deposit of 900.00, then uses that deposit to show what blocks
// a deletion, what an edit changes and finally that an unblocked deletion works.
TEST_F(DepositApiTest, RefusalsAnswerStatusAndSentence) {
  const std::int64_t id = receive(receipt("2025-04-01", 900, "Bo Park", "", "Elm"));
  const std::string path = "/api/deposits/" + std::to_string(id);
  // Takes the body by value, so each case alters its own copy and the shared good receipt stays
  // valid for the next one.
  const auto with = [](Json body, const Json& changes) {
    for (auto& [key, value] : changes.items()) body[key] = value;
    return body;
  };
  const Json good = receipt("2025-04-01", 900, "Cy Dale", "", "Elm");
  // The request is held as a function so that it is sent inside the loop, after the audit rows
  // have been counted. Building the table sends nothing.
  struct Case {
    std::string what;
    std::function<Reply()> send;
    int status;
    std::string error;
  };
  // Each receipt case spoils one field of a valid body, so the expected sentence can only come
  // from that field. The refund of 900.01 goes one cent past the 900.00 held. The keep without an
  // account posts directly because movement would add an account_id.
  const std::vector<Case> cases = {
      {"no date", [&] { return client->post("/api/deposits", with(good, {{"received_on", " "}})); }, 400,
       "A date received is required."},
      {"bad date", [&] { return client->post("/api/deposits", with(good, {{"received_on", "4/1/2025"}})); }, 400,
       "Invalid date received '4/1/2025' — expected YYYY-MM-DD."},
      {"date not text", [&] { return client->post("/api/deposits", with(good, {{"received_on", true}})); }, 400,
       "Invalid date received 'true' — expected YYYY-MM-DD."},
      {"bad amount", [&] { return client->post("/api/deposits", with(good, {{"amount", "lots"}})); }, 400,
       "Invalid amount 'lots'."},
      {"zero amount", [&] { return client->post("/api/deposits", with(good, {{"amount", 0}})); }, 400,
       "The deposit must be more than zero."},
      {"no tenant", [&] { return client->post("/api/deposits", with(good, {{"tenant_name", "  "}})); }, 400,
       "The tenant's name is required — a deposit nobody is named on cannot be given back."},
      {"no account", [&] { return client->post("/api/deposits", with(good, {{"held_account_id", "checking"}})); }, 400,
       "Choose the account the money went into."},
      {"unknown account", [&] { return client->post("/api/deposits", with(good, {{"held_account_id", 999999}})); }, 400,
       "Unknown or inactive account."},
      {"not an asset", [&] { return client->post("/api/deposits", with(good, {{"held_account_id", account_id("4900")}})); },
       400, "\"Other Income\" is a income account; this needs the account the money went into."},
      {"unknown kind", [&] { return movement(id, " Bonus ", "2025-05-01", 5, "1000"); }, 400, "Unknown kind 'Bonus'."},
      {"event without date", [&] { return movement(id, "refund", "", 5, "1000"); }, 400, "A date is required."},
      {"event bad date", [&] { return movement(id, "refund", "May 1", 5, "1000"); }, 400,
       "Invalid date 'May 1' — expected YYYY-MM-DD."},
      {"event bad amount", [&] { return movement(id, "refund", "2025-05-01", Json::array(), "1000"); }, 400,
       "Invalid amount []."},
      {"event negative", [&] { return movement(id, "refund", "2025-05-01", -5, "1000"); }, 400,
       "The amount must be more than zero."},
      {"event on no deposit", [&] { return movement(999999, "refund", "2025-05-01", 5, "1000"); }, 404,
       "Deposit not found."},
      {"interest to an asset", [&] { return movement(id, "interest", "2025-05-01", 5, "1000"); }, 400,
       "\"Checking Account\" is a asset account; this needs the expense account the interest is charged to."},
      {"keep without account", [&] { return client->post(path + "/events", {{"kind", "keep"}, {"event_date", "2025-05-01"}, {"amount", 5}}); },
       400, "Choose the income account the retained amount belongs to."},
      {"refund beyond held", [&] { return movement(id, "refund", "2025-05-01", "900.01", "1000"); }, 400,
       "Only $900.00 of this deposit is still held."},
      {"read unknown", [] { return client->get("/api/deposits/999999"); }, 404, "Deposit not found."},
      {"edit unknown", [] { return client->put("/api/deposits/999999", {{"unit", "1"}}); }, 404, "Deposit not found."},
      {"delete unknown", [] { return client->del("/api/deposits/999999"); }, 404, "Deposit not found."},
      {"remove unknown movement", [&] { return client->del(path + "/events/999999"); }, 404, "That entry no longer exists."},
  };
  // The count proves something only while the log has fewer than 1000 rows; at the limit, extra
  // rows would not change the size.
  const std::size_t audit_rows = client->get("/api/audit-log?limit=1000").json().size();
  for (const Case& c : cases) {
    const Reply reply = c.send();
    EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.body;
    EXPECT_EQ(reply.json().value("error", ""), c.error) << c.what;
  }
  EXPECT_EQ(client->get("/api/audit-log?limit=1000").json().size(), audit_rows) << "refusals write nothing";

  // A closed period refuses the entry, and the deposit goes with it.
  const std::size_t deposits = client->get("/api/deposits").json()["deposits"].size();
  // The closing date lies before the 2025 deposit and after the 2020-06-01 receipt, so only the
  // new receipt falls in the closed period. The books are reopened straight after, and an
  // unchanged list size shows that no deposit was stored without its entry.
  ASSERT_EQ(client->post("/api/book-close", {{"closed_through", "2020-12-31"}}).status, 200);
  EXPECT_EQ(client->post("/api/deposits", with(good, {{"received_on", "2020-06-01"}})).status, 409);
  ASSERT_EQ(client->post("/api/book-close", {{"closed_through", ""}}).status, 200);
  EXPECT_EQ(client->get("/api/deposits").json()["deposits"].size(), deposits);

  // Activity, then a reconciled entry, each keep the deposit.
  const Reply kept = movement(id, "keep", "2025-05-02", 100, "4900");
  ASSERT_EQ(kept.status, 200) << kept.body;
  Reply reply = client->del(path);
  EXPECT_EQ(reply.status, 409);
  EXPECT_EQ(reply.json()["error"], "This deposit has refunds or other activity against it. Remove those first.");
  const std::string event_path = path + "/events/" + kept.json()["id"].dump();
  // The value is pasted into the SQL as text, so the same helper can set a number or NULL. It
  // marks every line of the entry, standing in for a bank reconciliation.
  const auto reconcile = [](const Json& txn, const char* value) {
    get_db([&](SQLite::Database& db) {
      db.exec(std::string("UPDATE transaction_lines SET reconciliation_id = ") + value + " WHERE transaction_id = " + txn.dump());
    });
  };
  reconcile(kept.json()["deposit"]["events"][0]["txn_id"], "1");
  reply = client->del(event_path);
  EXPECT_EQ(reply.status, 409);
  EXPECT_EQ(reply.json()["error"],
            "This entry has been reconciled against a bank statement, so it cannot be removed. Record a correcting entry "
            "instead.");
  // The mark has to come off first, because a reconciled movement cannot be removed and a
  // remaining movement would in turn keep the deposit from being deleted.
  reconcile(kept.json()["deposit"]["events"][0]["txn_id"], "NULL");
  ASSERT_EQ(client->del(event_path).status, 200);

  const Json txn = client->get(path).json()["txn_id"];
  reconcile(txn, "1");
  reply = client->del(path);
  EXPECT_EQ(reply.status, 409);
  EXPECT_EQ(reply.json()["error"],
            "The entry for this deposit has been reconciled against a bank statement, so it cannot be deleted. Record a "
            "correcting entry instead.");
  reconcile(txn, "NULL");

  // An empty tenant name leaves the old one in place, whereas the unit is trimmed and stored. The
  // reference is not sent at all and ends up blank, so a caller who wants to keep it has to send
  // it again.
  reply = client->put(path, {{"tenant_name", ""}, {"unit", " 4 "}});
  EXPECT_EQ(reply.json(), Json({{"success", true}}));
  const Json edited = client->get(path).json();
  EXPECT_EQ(edited["tenant_name"], "Bo Park");
  EXPECT_EQ(edited["unit"], "4");
  EXPECT_EQ(edited["reference"], "");
  EXPECT_EQ(client->get("/api/audit-log?limit=1").json()[0]["summary"], "Updated deposit for Bo Park");

  reply = client->del(path);
  EXPECT_EQ(reply.json(), Json({{"success", true}})) << reply.body;
  EXPECT_TRUE(entry_of(txn).is_null());
  EXPECT_EQ(client->get("/api/audit-log?limit=1").json()[0]["summary"],
            "Deleted deposit for Bo Park (900.00) and reversed its entry");
}

// Compares the sum of the deposit records with the balance of the liability account, first when
// they match and then after an entry made outside the deposit endpoints.
TEST_F(DepositApiTest, ListingAndReportTieTheRecordsToTheLiability) {
  // The suite's other cases leave records and ledger agreeing.
  const std::int64_t held = receive(receipt("2027-03-01", 1000, "Di Fox", "", "Pine"));
  const std::int64_t refunded = receive(receipt("2027-03-02", 400, "Ed Gray", "1", "Pine"));
  ASSERT_EQ(movement(refunded, "refund", "2027-06-30", 400, "1000").status, 200);
  receive(receipt("2027-08-01", 250, "Flo Hart", "", ""));

  // The filters narrow the list and total_held to the one open Pine deposit of 1,000.00. The
  // figure all_held ignores them: it also covers the 250.00 receipt without a property, or it
  // could not equal the account's balance.
  Json list = client->get("/api/deposits?status=HELD&property_tag=Pine").json();
  ASSERT_EQ(list["deposits"].size(), 1u) << list.dump(1);
  EXPECT_EQ(list["deposits"][0]["id"], held);
  EXPECT_EQ(list["total_held"], 1000.0);
  EXPECT_EQ(list["kinds"][3], Json({{"key", "keep"}, {"label", "Kept"}, {"sign", -1}, {"account_type", "income"},
                                    {"account_for", "the income account the retained amount belongs to"}}));
  EXPECT_EQ(list["liability_account"]["code"], "2400");
  EXPECT_EQ(list["all_held"], list["liability_balance"]);
  EXPECT_EQ(list["agrees"], true);

  // Between the second receipt and its refund: held in full; the August deposit is not yet there.
  std::string page = client->get("/reports/security-deposits?as_of=2027-04-15").body;
  EXPECT_NE(page.find("Ed Gray"), std::string::npos);
  EXPECT_EQ(page.find("Flo Hart"), std::string::npos);
  EXPECT_NE(page.find("2400 Security Deposits Held"), std::string::npos);
  EXPECT_EQ(printed(page, "difference"), "0.00");

  // Posts 50.00 (5000 cents) straight to the ledger with no deposit behind it. The entry is not
  // removed afterwards, so a case placed after this one cannot expect records and ledger to agree.
  get_db([&](SQLite::Database& db) {
    post_entry(db, Posting{.date = "2027-05-01", .description = "Hand entry",
                           .lines = {{.account_id = account_id("1000"), .debit = 5000},
                                     {.account_id = account_id("2400"), .credit = 5000}}});
  });
  list = client->get("/api/deposits?status=closed").json();
  EXPECT_EQ(list["agrees"], false);
  // The ledger holds more than the records, so this difference is 50.00, while the report
  // subtracts the other way round and prints -50.00. Whole dollar amounts are exact in a double,
  // which makes plain equality fit here.
  EXPECT_EQ(list["liability_balance"].get<double>() - list["all_held"].get<double>(), 50.0);
  page = client->get("/reports/security-deposits?as_of=2027-09-01").body;
  EXPECT_EQ(printed(page, "difference"), "-50.00");
  EXPECT_EQ(page.find("Ed Gray"), std::string::npos) << "closed deposits only with closed=1";
  EXPECT_NE(client->get("/reports/security-deposits?as_of=2027-09-01&closed=1").body.find("Ed Gray"), std::string::npos);
}

TEST_F(DepositApiTest, ReadersNeverCreateTheLiabilityAccountAndTheFirstReceiptDoes) {
  // A chart without it: 2400 turned into an asset for the length of this case.
  const auto chart = [](const char* sql) { get_db([&](SQLite::Database& db) { db.exec(sql); }); };
  chart("UPDATE accounts SET type = 'asset', name = 'Deposits Paid' WHERE code = '2400'");
  // Counts every account, active or not, so any account added by a read would show.
  const auto accounts = [] {
    return get_db([](SQLite::Database& db) { return db.execAndGet("SELECT COUNT(*) FROM accounts").getInt64(); });
  };
  const std::int64_t before = accounts();
  const Json list = client->get("/api/deposits").json();
  EXPECT_TRUE(list["liability_account"].is_null());
  EXPECT_EQ(list["liability_balance"], 0.0);
  // An unreadable date must still produce a page, with the balance shown as 0.00 although no
  // liability account exists.
  const std::string page = client->get("/reports/security-deposits?as_of=nonsense").body;
  EXPECT_NE(page.find("Balance of Security Deposits Held"), std::string::npos);
  EXPECT_EQ(printed(page, "liability_balance"), "0.00");
  EXPECT_EQ(accounts(), before);

  // Code 2400 is still taken by the asset, so the new liability account gets 2401. With no unit
  // sent, the description ends after the tenant's name, without empty brackets.
  const Reply reply = client->post("/api/deposits", {{"received_on", "2025-01-02"}, {"amount", 10},
                                                     {"tenant_name", "Gus"}, {"held_account_id", account_id("1000")}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  const Json created = client->get("/api/deposits").json()["liability_account"];
  EXPECT_EQ(created["code"], "2401");
  EXPECT_EQ(created["name"], "Security Deposits Held");
  EXPECT_EQ(entry_of(reply.json()["txn_id"])["description"], "Security deposit — Gus");

  // Undoes the case in order: the deposit and its entry go first, then 2401 is switched off, and
  // only then does 2400 get its type and name back. That way two active accounts never carry the
  // same name.
  ASSERT_EQ(client->del("/api/deposits/" + reply.json()["id"].dump()).status, 200);
  chart("UPDATE accounts SET is_active = 0 WHERE code = '2401'");
  chart("UPDATE accounts SET type = 'liability', name = 'Security Deposits Held' WHERE code = '2400'");
}

}  // namespace

TEST_F(DepositApiTest, TheLedgerRefusesHandChangesToDepositEntries) {
  const Reply received = client->post("/api/deposits", receipt("2025-03-01", "800", "Bo Ray", "1A", "Oak"));
  ASSERT_EQ(received.status, 200) << received.body;
  const std::int64_t id = received.json()["id"];
  const Reply added = movement(id, "addition", "2025-03-02", "50", "1000");
  ASSERT_EQ(added.status, 200) << added.body;
  const struct {
    Json txn_id;
    std::string message;
  } cases[] = {
      {received.json()["txn_id"],
       "This entry records the security deposit from Bo Ray. To remove it, use the Deposits screen — a deposit "
       "without movements can be deleted there and recorded again."},
      {added.json()["deposit"]["events"][0]["txn_id"],
       "This entry records a movement of the security deposit from Bo Ray. To remove it, open that deposit on the "
       "Deposits screen and remove the movement, so what is held stays in step with the ledger."},
  };
  for (const auto& c : cases) {
    const Reply reply = client->del("/api/transactions/" + c.txn_id.dump());
    EXPECT_EQ(reply.status, 409) << reply.body;
    EXPECT_EQ(reply.json()["error"], c.message);
    EXPECT_FALSE(entry_of(c.txn_id).is_null()) << "the entry stays";
  }
  const std::string event = added.json()["deposit"]["events"][0]["id"].dump();
  EXPECT_EQ(client->del("/api/deposits/" + std::to_string(id) + "/events/" + event).status, 200);
  EXPECT_EQ(client->del("/api/deposits/" + std::to_string(id)).status, 200);
  EXPECT_TRUE(entry_of(cases[0].txn_id).is_null()) << "the receipt goes with its deposit";
}

}  // namespace quilby::test
