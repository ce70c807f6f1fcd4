/*
 * Exercises bank reconciliation over HTTP, from the lines offered for a statement to saving,
 * reporting and undoing it. Cases post ledger entries directly and keep the ids of the bank lines;
 * prepare offers those ids, finish takes the chosen ones, and the stored marks are then read from
 * the table. A statement is saved when its opening balance plus the chosen lines equals the stated
 * balance, and that balance opens the next one. Statements of an account therefore go forward in
 * date and are undone newest first. The ledger works in cents, the API in currency units.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>

#include <SQLiteCpp/SQLiteCpp.h>

#include "ledger/accounts.h"
#include "ledger/posting.h"
#include "log_lines.h"
#include "open_company_suite.h"
#include "test_app.h"
#include "vault/get_db.h"

namespace quilby::test {
namespace {

// One unlocked company; every case reconciles a bank account of its own.
class ReconcileApiTest : public OpenCompanySuite<ReconcileApiTest> {
 protected:
  static void SetUpTestSuite() {
    open_company("Reconcile Test", "password-reconcile");
    // Looked up once, after the company is open, because each posted line is balanced against this
    // account.
    income = get_db([](SQLite::Database& db) { return id_of(db, "4000"); });
  }

  // Takes the open database so that it can run inside another get_db call, as new_bank does. The
  // code must exist: without a row, getColumn throws.
  static std::int64_t id_of(SQLite::Database& db, const std::string& code) {
    SQLite::Statement query(db, "SELECT id FROM accounts WHERE code = ?");
    query.bind(1, code);
    query.executeStep();
    return query.getColumn(0).getInt64();
  }

  // Creates an asset account flagged as a bank. The cases share one company, so each call needs a
  // code that no other case uses.
  static std::int64_t new_bank(const std::string& code) {
    return get_db([&](SQLite::Database& db) {
      AccountInput input;
      input.code = code;
      input.name = "Bank " + code;
      input.type = "asset";
      input.is_bank = true;
      create_account(db, input);
      return id_of(db, code);
    });
  }

  struct Line {
    std::string date;
    Cents amount;  // debit when positive
    // Lines with the same batch text are offered as one row; without a value the line stands
    // alone.
    std::optional<std::string> batch{};
    // Marks the bank line as cleared from the start, without tying it to a reconciliation.
    bool bank_posted = false;
  };

  // Posts an entry against the income account; answers the bank line's id.
  static std::int64_t post(std::int64_t bank, const Line& line) {
    return get_db([&](SQLite::Database& db) {
      // Splits the signed amount into two columns that are never negative: −25000 gives debit 0
      // and credit 25000. The income line takes the same pair swapped, so the entry balances for
      // either sign.
      const Cents debit = line.amount > 0 ? line.amount : 0;
      const Cents credit = line.amount < 0 ? -line.amount : 0;
      const std::int64_t txn = post_entry(
          db, Posting{.date = line.date,
                      .description = "Line " + std::to_string(line.amount),
                      .batch_id = line.batch,
                      .lines = {{.account_id = bank, .debit = debit, .credit = credit, .cleared = line.bank_posted},
                                {.account_id = income, .debit = credit, .credit = debit}}});
      // Reconciling works on lines, not on transactions, so the id of the bank side is looked up
      // and returned.
      SQLite::Statement query(db, "SELECT id FROM transaction_lines WHERE transaction_id = ? AND account_id = ?");
      query.bind(1, txn);
      query.bind(2, bank);
      query.executeStep();
      return query.getColumn(0).getInt64();
    });
  }

  // Sends no limit or offset, so the answer holds the whole statement.
  static Json prepare(std::int64_t bank, const std::string& date) {
    const Reply reply =
        client->get("/api/reconcile/prepare?account_id=" + std::to_string(bank) + "&statement_date=" + date);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json();
  }

  // Returns the raw reply, so refusals can be checked too. The balance is a Json because cases
  // send it both as a number and as text.
  static Reply finish(std::int64_t bank, const std::string& date, const Json& balance, const Json& ids) {
    return client->post("/api/reconcile/finish", {{"account_id", bank},
                                                  {"statement_date", date},
                                                  {"statement_balance", balance},
                                                  {"cleared_line_ids", ids}});
  }

  // For statements that should be saved. If the answer has no id it returns 0, and the failed
  // status has already been reported.
  static std::int64_t finished(std::int64_t bank, const std::string& date, const Json& balance, const Json& ids) {
    const Reply reply = finish(bank, date, balance, ids);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json().value("id", std::int64_t{0});
  }

  // Keeps the order of the rows. A batch contributes only the id that stands for its row, not
  // those of its other lines.
  static std::vector<std::int64_t> offered_ids(const Json& prepared) {
    std::vector<std::int64_t> ids;
    for (const Json& row : prepared["lines"]) ids.push_back(row["line_id"]);
    return ids;
  }

  // cleared and reconciliation_id of a line.
  static std::pair<int, std::optional<std::int64_t>> state(std::int64_t line) {
    // The second value is empty when the line belongs to no reconciliation, which a cleared line
    // can also be when the bank posted it.
    return get_db([&](SQLite::Database& db) {
      SQLite::Statement query(db, "SELECT cleared, reconciliation_id FROM transaction_lines WHERE id = ?");
      query.bind(1, line);
      query.executeStep();
      const auto recon = query.getColumn(1);
      return std::pair<int, std::optional<std::int64_t>>{
          query.getColumn(0).getInt(), recon.isNull() ? std::nullopt : std::optional(recon.getInt64())};
    });
  }

  static inline std::int64_t income = 0;
};

// Three statements in a row on one account. January takes 1000 − 250 = 750 and leaves 40 open,
// February adds that 40 and 300 to reach 1090, and March adds nothing. The January report must
// still describe January afterwards.
TEST_F(ReconcileApiTest, StatementsCarryTheirBalanceAndReportTheirDay) {
  const std::int64_t bank = new_bank("1901");
  const std::int64_t deposit = post(bank, {"2025-01-05", 100000});
  const std::int64_t check = post(bank, {"2025-01-10", -25000});
  const std::int64_t late = post(bank, {"2025-01-20", 4000});
  const std::int64_t february = post(bank, {"2025-02-03", 30000});

  // The date is sent without dashes and comes back as 2025-01-31.
  Json jan = prepare(bank, "20250131");
  EXPECT_EQ(jan["statement_date"], "2025-01-31");
  EXPECT_EQ(jan["beginning_balance"], 0.0);
  EXPECT_EQ(jan["beginning_drift"], 0.0);
  EXPECT_TRUE(jan["last_recon"].is_null());
  EXPECT_EQ(jan["account"]["code"], "1901");
  EXPECT_EQ(jan["account"]["is_bank"], 1);
  // Lines up to the statement date are offered, in date order; the one from February 3 is not.
  EXPECT_EQ(offered_ids(jan), (std::vector<std::int64_t>{deposit, check, late}));
  EXPECT_EQ(jan["lines"][1]["credit"], 250.0);
  EXPECT_EQ(jan["lines"][1]["entry_count"], 1);
  // A line without a batch is a group of one: its count is 1 and its list holds just its own id.
  EXPECT_EQ(jan["lines"][1]["line_ids"], Json::array({check}));

  // The line of January 20 is left unticked on purpose, so that it is outstanding in this
  // statement and on offer in the next.
  const std::int64_t first = finished(bank, "2025-01-31", 750, {deposit, check});
  EXPECT_EQ(state(deposit), std::pair(1, std::optional(first)));
  const Json audit = client->get("/api/audit-log?limit=1").json()[0];
  EXPECT_EQ(audit["summary"], "account " + std::to_string(bank) + " through 2025-01-31");

  // The delete request needs the transaction's id, while post() answered the id of the line.
  Json txn_line = get_db([&](SQLite::Database& db) {
    SQLite::Statement query(db, "SELECT transaction_id FROM transaction_lines WHERE id = ?");
    query.bind(1, deposit);
    query.executeStep();
    return Json(query.getColumn(0).getInt64());
  });
  // A reconciled line locks its whole transaction against deletion.
  const Reply locked = client->del("/api/transactions/" + txn_line.dump());
  EXPECT_EQ(locked.status, 409) << locked.body;
  EXPECT_EQ(locked.json().value("error", ""),
            "This transaction is part of a completed reconciliation. Undo that reconciliation before deleting it.");
  // The register learns of the lock before anyone tries to change the entry.
  const Json register_lines = client->get("/api/reports/account-detail?account_id=" + std::to_string(bank) +
                                          "&start=&end=2025-12-31&limit=10").json()["lines"];
  // Keyed by line id, so the check does not depend on the order in which the register lists its
  // lines.
  std::map<std::int64_t, bool> reconciled;
  for (const Json& line : register_lines) reconciled[line["line_id"].get<std::int64_t>()] = line["reconciled"].get<bool>();
  EXPECT_EQ(reconciled, (std::map<std::int64_t, bool>{{deposit, true}, {check, true}, {late, false}, {february, false}}))
      << register_lines.dump(1);

  // The opening balance is January's 750, the two lines it cleared are gone, and the unticked one
  // is offered again.
  Json feb = prepare(bank, "2025-02-28");
  EXPECT_EQ(feb["beginning_balance"], 750.0);
  EXPECT_EQ(feb["last_recon"]["id"], first);
  EXPECT_EQ(feb["last_recon"]["cleared_balance"], 750.0);
  EXPECT_EQ(offered_ids(feb), (std::vector<std::int64_t>{late, february}));
  // The balance is sent as text here: 750 + 40 + 300 = 1090.00.
  const std::int64_t second = finished(bank, "2025-02-28", "1090.00", {late, february});
  // A statement without any lines can be saved as long as its balance equals the opening balance,
  // here 1090.
  const std::int64_t empty = finished(bank, "2025-03-31", 1090, Json::array());

  const Json history = client->get("/api/reconcile/history?account_id=" + std::to_string(bank)).json();
  ASSERT_EQ(history.size(), 3u) << history.dump(1);
  // History runs newest first, so the March statement leads and January is last.
  EXPECT_EQ(history[0]["id"], empty);
  EXPECT_EQ(history[1]["id"], second);
  EXPECT_EQ(history[1]["beginning_balance"], 750.0);
  EXPECT_EQ(history[1]["statement_balance"], 1090.0);
  EXPECT_EQ(history[1]["account_name"], "Bank 1901");
  EXPECT_EQ(history[1]["account_code"], "1901");

  // The January report keeps the line outstanding as it was at finish, though February cleared it.
  const Json report = client->get("/api/reconcile/" + std::to_string(first) + "/report").json();
  EXPECT_EQ(report["reconciliation"]["cleared_balance"], 750.0);
  ASSERT_EQ(report["cleared_lines"].size(), 2u);
  EXPECT_EQ(report["cleared_lines"][0]["id"], deposit);
  EXPECT_EQ(report["cleared_lines"][0]["debit"], 1000.0);
  // The February 3 line is absent because it is dated after the statement, even though it exists
  // by the time the report is read. The 40.00 line is listed although it is cleared by now.
  EXPECT_EQ(report["outstanding"],
            Json::array({{{"id", late}, {"debit", 40.0}, {"credit", 0.0}, {"date", "2025-01-20"},
                          {"description", "Line 4000"}, {"reference", ""}, {"property_tag", ""}}}));
}

// Lines of one batch are offered as a single row and cleared together, even when their dates
// differ and another line lies between them.
TEST_F(ReconcileApiTest, ABatchIsOneRowOfAllItsLines) {
  const std::int64_t bank = new_bank("1902");
  const std::int64_t a = post(bank, {"2025-03-02", 10000, "dep-7"});
  const std::int64_t single = post(bank, {"2025-03-02", -500});
  const std::int64_t b = post(bank, {"2025-03-03", 20000, "dep-7"});
  const std::int64_t c = post(bank, {"2025-03-04", 30000, "dep-7"});

  const Json prepared = prepare(bank, "2025-03-31");
  ASSERT_EQ(prepared["lines"].size(), 2u) << prepared.dump(1);
  // The row stands where its first line would, ahead of the single line, and adds up the three
  // debits: 100 + 200 + 300 = 600.
  const Json& batch = prepared["lines"][0];
  EXPECT_EQ(batch["line_id"], a);
  EXPECT_EQ(batch["batch_id"], "dep-7");
  EXPECT_EQ(batch["entry_count"], 3);
  EXPECT_EQ(batch["line_ids"], Json::array({a, b, c}));
  EXPECT_EQ(batch["debit"], 600.0);
  EXPECT_EQ(prepared["lines"][1]["line_id"], single);

  // The row's list of ids goes back to finish unchanged. Sending only line_id would clear 100 of
  // the 600 and the balance would not match.
  finished(bank, "2025-03-31", 600, batch["line_ids"]);
  EXPECT_EQ(state(c).second.has_value(), true);
  // The single line of −5.00 was not ticked, so it is the only one left for the next month.
  EXPECT_EQ(offered_ids(prepare(bank, "2025-04-30")), (std::vector<std::int64_t>{single}));
}

// Lines already cleared by the bank carry no reconciliation id at first. One dated up to the
// previous statement is not offered again, a later one is, and undo must give back exactly the
// marks they had before.
TEST_F(ReconcileApiTest, BankPostedLinesAreCarriedOnceAndComeBackOnUndo) {
  const std::int64_t bank = new_bank("1903");
  const std::int64_t rent = post(bank, {"2025-01-10", 50000});
  const std::int64_t before = post(bank, {"2025-01-20", 1000, std::nullopt, true});
  const std::int64_t after = post(bank, {"2025-02-10", 2000, std::nullopt, true});

  // Only the rent is chosen and 500 is accepted: the bank-posted 10.00 of January 20 is not
  // required for the balance.
  const std::int64_t jan = finished(bank, "2025-01-31", 500, {rent});
  // Bank-posted on or before the previous statement date: inside the opening balance already.
  const Json feb = prepare(bank, "2025-02-28");
  EXPECT_EQ(offered_ids(feb), (std::vector<std::int64_t>{after}));
  // The row arrives already marked as cleared, though it belongs to no statement yet.
  EXPECT_EQ(feb["lines"][0]["cleared"], 1);
  // The sum would be right, 500 + 10 + 20 = 530, so the refusal can only come from the line that
  // is no longer eligible.
  Reply reply = finish(bank, "2025-02-28", 530, {before, after});
  EXPECT_EQ(reply.status, 409);
  EXPECT_EQ(reply.json()["error"],
            "One or more selected lines are not eligible (wrong account, already reconciled, already counted in the "
            "opening balance, or dated after the statement date). Refresh the reconcile screen and try again.");
  // Without that line the balance is 500 + 20 = 520.
  const std::int64_t second = finished(bank, "2025-02-28", 520, {after});
  // The January bank-posted line still has no reconciliation id, yet it must not be listed as
  // outstanding.
  EXPECT_EQ(client->get("/api/reconcile/" + std::to_string(second) + "/report").json()["outstanding"], Json::array());
  EXPECT_EQ(state(after), std::pair(1, std::optional(second)));

  // February opens with January's balance, so January cannot be taken back while February stands.
  reply = client->post("/api/reconcile/" + std::to_string(jan) + "/undo");
  EXPECT_EQ(reply.status, 409);
  EXPECT_EQ(reply.json()["error"],
            "A newer reconciliation (through 2025-02-28) exists for this account. Undo reconciliations newest-first.");

  // The order matters: the newer statement goes first, which then makes January the latest and
  // lets it be undone.
  for (const std::int64_t id : {second, jan}) {
    reply = client->post("/api/reconcile/" + std::to_string(id) + "/undo");
    EXPECT_EQ(reply.json(), Json({{"success", true}})) << reply.body;
  }
  // Undo removes the tie to the statement but keeps cleared at 1 for lines the bank had posted.
  // The rent was cleared by the reconciliation itself, so it returns to 0.
  EXPECT_EQ(state(after), std::pair(1, std::optional<std::int64_t>()));
  EXPECT_EQ(state(before), std::pair(1, std::optional<std::int64_t>()));
  EXPECT_EQ(state(rent), std::pair(0, std::optional<std::int64_t>()));
  EXPECT_EQ(client->get("/api/audit-log?limit=1").json()[0]["summary"],
            "undo reconciliation of account " + std::to_string(bank) + " through 2025-01-31");
  EXPECT_EQ(client->get("/api/reconcile/history?account_id=" + std::to_string(bank)).json(), Json::array());
}

// When a reconciled line is altered later, the live sum no longer matches the saved balance. The
// difference is answered and logged as a warning, while the saved balance stays the opening one.
TEST_F(ReconcileApiTest, DriftIsShownAndLoggedButNeverMovesTheOpeningBalance) {
  const std::int64_t bank = new_bank("1904");
  const std::int64_t line = post(bank, {"2025-05-03", 100000});
  finished(bank, "2025-05-31", 1000, {line});
  // An edit the screens refuse, made behind their back.
  get_db([&](SQLite::Database& db) {
    // Lowers the debit from 1,000.00 to 900.00 directly in the table.
    db.exec("UPDATE transaction_lines SET debit = 90000 WHERE id = " + std::to_string(line));
  });

  Json june;
  std::string logged;
  {
    // The object lives just for this block, so its text is copied out before the block ends.
    const LogLines log;
    june = prepare(bank, "2025-06-30");
    logged = log.text();
  }

  EXPECT_EQ(june["beginning_balance"], 1000.0);
  // Live sum minus carried balance: 900 − 1000 = −100.
  EXPECT_EQ(june["beginning_drift"], -100.0);
  EXPECT_NE(logged.find("[warning] Reconciliation drift on account " + std::to_string(bank) +
                              ": carried balance 1,000.00, live reconciled sum 900.00, difference -100.00"),
            std::string::npos)
      << logged;
  // Saving at 1000 without lines succeeds only if the carried balance is used; with the live 900
  // the statement would be refused.
  finished(bank, "2025-06-30", 1000, Json::array());
}

// The screens read a window of the statement and of the report; the whole
// report is streamed and must read as before.
TEST_F(ReconcileApiTest, StatementsAndReportsComeInWindows) {
  const std::int64_t bank = new_bank("1907");
  std::vector<std::int64_t> lines;
  for (int day = 1; day <= 28; ++day) {
    // One line a day, with the amount growing by 10.00 each day so that no two rows look alike.
    // Days below 10 get a leading zero to form a valid date.
    lines.push_back(post(bank, {"2025-05-" + std::string(day < 10 ? "0" : "") + std::to_string(day), 1000 * day}));
  }
  // These two lines are not added to the list of ids, so they are never ticked below and stay
  // outstanding.
  post(bank, {"2025-05-03", 500, "deposit-7"});
  post(bank, {"2025-05-20", 700, "deposit-7"});
  const std::string account = std::to_string(bank);
  const Json whole = prepare(bank, "2025-05-31");
  ASSERT_EQ(whole["lines"].size(), 29u) << "the batch is one row";
  // Rows 20 to 28 remain after skipping 20 of 29, so a limit of 10 yields 9.
  const Reply window = client->get("/api/reconcile/prepare?account_id=" + account + "&statement_date=2025-05-31&limit=10&offset=20");
  ASSERT_EQ(window.status, 200) << window.body;
  const Json page = window.json();
  // The count covers the whole statement, not the page; a screen needs it to know how far it can
  // go.
  EXPECT_EQ(page["line_count"], 29);
  EXPECT_EQ(page["offset"], 20);
  EXPECT_EQ(page["limit"], 10);
  ASSERT_EQ(page["lines"].size(), 9u);
  // The first row of the page must be row 20 of the full answer, which shows that both use the
  // same order.
  EXPECT_EQ(page["lines"][0], whole["lines"][20]);
  EXPECT_EQ(page["beginning_balance"], whole["beginning_balance"]);

  // All but the last two days cleared; those two stay outstanding.
  Cents cleared = 0;
  Json ticked = Json::array();
  // Adding 2 to i avoids subtracting from an unsigned size. The loop takes days 1 to 26, and 1000
  // × (1 + … + 26) comes to 351000 cents.
  for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
    ticked.push_back(lines[i]);
    cleared += 1000 * static_cast<Cents>(i + 1);
  }
  // The account has no earlier statement, so the opening balance is 0 and the ticked lines alone
  // make up the balance of 3510.00.
  const std::int64_t id = finished(bank, "2025-05-31", from_cents(cleared), ticked);
  const Reply report = client->get("/api/reconcile/" + std::to_string(id) + "/report");
  ASSERT_EQ(report.status, 200) << report.body;
  const Json full = report.json();
  ASSERT_EQ(full["cleared_lines"].size(), 26u);
  // The report lists the lines of a batch one by one, unlike the statement, where they form a row.
  EXPECT_EQ(full["outstanding"].size(), 4u) << "two days and the batch's two lines";
  const Reply paged = client->get("/api/reconcile/" + std::to_string(id) + "/report?limit=4&offset=24&outstanding_offset=3");
  ASSERT_EQ(paged.status, 200) << paged.body;
  const Json part = paged.json();
  EXPECT_EQ(part["reconciliation"], full["reconciliation"]);
  EXPECT_EQ(part["cleared_lines"], Json::array({full["cleared_lines"][24], full["cleared_lines"][25]}));
  EXPECT_EQ(part["outstanding"], Json::array({full["outstanding"][3]}));
  // Counts and totals describe the full lists even though the page shows three lines in all.
  EXPECT_EQ(part["cleared_count"], 26);
  EXPECT_EQ(part["cleared_total"], from_cents(cleared));
  EXPECT_EQ(part["outstanding_count"], 4);
  // The days 27 and 28 plus the two batch lines: 270 + 280 + 5 + 7 = 562.00.
  EXPECT_EQ(part["outstanding_total"], from_cents(27000 + 28000 + 500 + 700));
}

// Each request breaks one rule and must be answered with its own status and sentence, leaving no
// audit row and no cleared line behind.
TEST_F(ReconcileApiTest, RefusalsAnswerStatusAndSentenceAndWriteNothing) {
  const std::int64_t bank = new_bank("1905");
  const std::int64_t plus = post(bank, {"2025-07-02", 100000});
  const std::int64_t minus = post(bank, {"2025-07-09", -25000});
  const std::int64_t later = post(bank, {"2025-08-02", 1000});
  const std::int64_t other = post(new_bank("1906"), {"2025-07-02", 1000});
  // An empty statement of 0 gives the account a latest reconciled date, which the case about a
  // statement date that is not later needs.
  finished(bank, "2025-06-30", 0, Json::array());
  const std::string account = std::to_string(bank);
  // Starts from a request that would be accepted, 1000 − 250 = 750, so a refusal can only come
  // from the changed field.
  const auto body = [&](Json changes) {
    Json out = {{"account_id", bank},
                {"statement_date", "2025-07-31"},
                {"statement_balance", 750},
                {"cleared_line_ids", {plus, minus}}};
    for (auto& [key, value] : changes.items()) {
      // A null takes the field out of the request, which is how a request without account_id is
      // made.
      if (value.is_null()) out.erase(key);
      else out[key] = value;
    }
    return out;
  };
  struct Case {
    std::string what;
    std::function<Reply()> send;
    int status;
    std::string error;
  };
  const std::string prefix = "Invalid reconciliation request: ";
  const std::string not_eligible =
      "One or more selected lines are not eligible (wrong account, already reconciled, already counted in the "
      "opening balance, or dated after the statement date). Refresh the reconcile screen and try again.";
  // Several entries sit right at a limit: a statement dated the same day as the latest one, a
  // balance one cent off, and a limit of 0 or 5001 where 1 to 5000 is allowed. Lines dated too
  // late and lines of another account share one sentence.
  const std::vector<Case> cases = {
      {"prepare bad date", [&] { return client->get("/api/reconcile/prepare?account_id=" + account + "&statement_date=2025-13-01"); },
       400, "Invalid statement date — expected YYYY-MM-DD."},
      {"prepare unknown account", [] { return client->get("/api/reconcile/prepare?account_id=999999&statement_date=2025-07-31"); },
       404, "Account not found"},
      {"finish without account", [&] { return client->post("/api/reconcile/finish", body({{"account_id", nullptr}})); },
       400, prefix + "account_id is missing"},
      {"finish text account", [&] { return client->post("/api/reconcile/finish", body({{"account_id", "first"}})); },
       400, prefix + "account_id must be a whole number"},
      {"finish bad date", [&] { return client->post("/api/reconcile/finish", body({{"statement_date", "July"}})); },
       400, prefix + "statement_date must be a date written YYYY-MM-DD"},
      {"finish bad amount", [&] { return client->post("/api/reconcile/finish", body({{"statement_balance", "7.5.0"}})); },
       400, prefix + "statement_balance must be an amount"},
      {"finish ids not a list", [&] { return client->post("/api/reconcile/finish", body({{"cleared_line_ids", plus}})); },
       400, prefix + "cleared_line_ids must be an array of line ids"},
      {"finish id not a number", [&] { return client->post("/api/reconcile/finish", body({{"cleared_line_ids", {"x"}}})); },
       400, prefix + "cleared_line_ids must hold whole numbers only"},
      {"finish unknown account", [&] { return client->post("/api/reconcile/finish", body({{"account_id", 999999}})); },
       404, "Account not found"},
      {"statement not after the latest", [&] { return client->post("/api/reconcile/finish", body({{"statement_date", "2025-06-30"}})); },
       409, "This account is already reconciled through 2025-06-30. The statement date must be after that (or undo "
            "that reconciliation first)."},
      {"line after the statement date", [&] { return client->post("/api/reconcile/finish", body({{"cleared_line_ids", {plus, minus, later}}})); },
       409, not_eligible},
      {"line of another account", [&] { return client->post("/api/reconcile/finish", body({{"cleared_line_ids", {plus, minus, other}}})); },
       409, not_eligible},
      {"balance one cent off", [&] { return client->post("/api/reconcile/finish", body({{"statement_balance", "750.01"}})); },
       409, "Cleared balance (750.00) does not equal the statement balance (750.01). Reconciliation not saved."},
      {"undo unknown", [] { return client->post("/api/reconcile/999999/undo"); }, 404, "Reconciliation not found."},
      {"report unknown", [] { return client->get("/api/reconcile/999999/report"); }, 404, "Not found"},
      {"report window unknown", [] { return client->get("/api/reconcile/999999/report?limit=5"); }, 404, "Not found"},
      {"report limit 0", [] { return client->get("/api/reconcile/1/report?limit=0"); }, 400,
       "limit must be a whole number from 1 to 5000."},
      {"prepare limit too large", [&] { return client->get("/api/reconcile/prepare?account_id=" + account + "&statement_date=2025-07-31&limit=5001"); },
       400, "limit must be a whole number from 1 to 5000."},
      {"prepare negative offset", [&] { return client->get("/api/reconcile/prepare?account_id=" + account + "&statement_date=2025-07-31&offset=-1"); },
       400, "offset must be a whole number, 0 or more."},
      {"report text outstanding offset", [] { return client->get("/api/reconcile/1/report?outstanding_offset=two"); },
       400, "outstanding_offset must be a whole number, 0 or more."},
      {"history bad account", [] { return client->get("/api/reconcile/history?account_id=abc"); }, 400,
       "Invalid account_id 'abc'."},
  };
  // A saved statement writes an audit row, so an unchanged number of rows shows that none of these
  // requests got through.
  const std::size_t audit_rows = client->get("/api/audit-log?limit=1000").json().size();
  for (const Case& c : cases) {
    const Reply reply = c.send();
    EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.body;
    EXPECT_EQ(reply.json().value("error", ""), c.error) << c.what;
  }
  EXPECT_EQ(client->get("/api/audit-log?limit=1000").json().size(), audit_rows);
  // The line was named in many of the refused requests and must still be uncleared, ready for the
  // valid request that follows.
  EXPECT_EQ(state(plus), std::pair(0, std::optional<std::int64_t>()));
  // Duplicated ids count once.
  EXPECT_EQ(finish(bank, "2025-07-31", 750, {plus, minus, minus}).status, 200);
}

}  // namespace
}  // namespace quilby::test
