/*
 * Checks the profit and loss, balance sheet, account detail and dashboard answers of an unlocked
 * company against a few known postings. The fixture writes entries straight into the working
 * database through get_db, and the tests read them back over HTTP with the shared client. Amounts
 * are posted in whole cents and come back as decimal numbers, so 20050 is expected as 200.5. The
 * tests share one set of books, so a posting added to an existing account changes the totals that
 * other tests expect.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "books/money.h"
#include "ledger/posting.h"
#include "open_company_suite.h"
#include "test_app.h"
#include "vault/get_db.h"

namespace quilby::test {
namespace {

// One unlocked company for the suite, with a few entries posted straight into
// the working database (posting has its own suites).
class StatementsApiTest : public OpenCompanySuite<StatementsApiTest> {
 protected:
  // The company must be open before the first posting, since post looks up its accounts in that
  // company's books. Account 1000 ends at 5000.00 + 1200.00 - 200.50 = 5999.50, the balance
  // several tests rely on.
  static void SetUpTestSuite() {
    open_company("Statements Test", "password-statements");
    post("2025-12-31", "Opening", "1000", "3000", 500000);
    post("2026-01-05", "Rent", "1000", "4000", 120000);
    post("2026-01-06", "Repairs", "6000", "1000", 20050);
  }
  // Tests name accounts by code, as ids are assigned by the database. An unknown code gives 0
  // instead of an error.
  static std::int64_t id_of(const std::string& code) {
    return get_db([&](SQLite::Database& db) {
      SQLite::Statement query(db, "SELECT id FROM accounts WHERE code = ?");
      query.bind(1, code);
      return query.executeStep() ? query.getColumn(0).getInt64() : std::int64_t{0};
    });
  }

  // Posts a two-line entry, debit line first, with the same amount in cents on both sides so that
  // it balances. Both ids are looked up beforehand, so no get_db call runs inside another.
  static void post(const std::string& date, const std::string& description, const std::string& debit_code,
                   const std::string& credit_code, Cents amount) {
    const std::int64_t debit_account = id_of(debit_code);
    const std::int64_t credit_account = id_of(credit_code);
    get_db([&](SQLite::Database& db) {
      post_entry(db, Posting{.date = date, .description = description,
                             .lines = {{.account_id = debit_account, .debit = amount},
                                       {.account_id = credit_account, .credit = amount}},
                             .audit = std::nullopt});
    });
  }

  // A status other than 200 is recorded as a failure but does not stop the test; the body is
  // parsed and returned either way.
  static Json get_json(const std::string& path) {
    const Reply reply = client->get(path);
    EXPECT_EQ(reply.status, 200) << path << ": " << reply.body;
    return reply.json();
  }

};

TEST_F(StatementsApiTest, StatementsReadTheWorkingBooks) {
  // The two dates use other ISO 8601 forms, and the answer must give them back as YYYY-MM-DD. Week
  // 1 of 2026 begins on Monday 29 December 2025, so day 1 of week 5 is 28 days later, 26 January.
  // Rent of 1200.00 less repairs of 200.50 leaves 999.50.
  Json pl = get_json("/api/reports/profit-loss?start=20260101&end=2026-W05-1");
  EXPECT_EQ(pl["start"], "2026-01-01") << pl.dump(1);
  EXPECT_EQ(pl["end"], "2026-01-26") << pl.dump(1);
  EXPECT_EQ(pl["total_income"], 1200.0) << pl.dump(1);
  EXPECT_EQ(pl["total_expenses"], 200.5) << pl.dump(1);
  EXPECT_EQ(pl["net_income"], 999.5) << pl.dump(1);

  // The sheet counts everything up to its date, including the 5000.00 opening from 2025. The other
  // side has to match: 5000.00 on account 3000 plus 999.50 retained earnings gives 5999.50.
  Json sheet = get_json("/api/reports/balance-sheet?date=2026-01-31");
  EXPECT_EQ(sheet["as_of"], "2026-01-31") << sheet.dump(1);
  EXPECT_EQ(sheet["total_assets"], 5999.5) << sheet.dump(1);
  EXPECT_EQ(sheet["retained_earnings"], 999.5) << sheet.dump(1);
  EXPECT_EQ(sheet["total_liabilities_equity"], 5999.5) << sheet.dump(1);

  Json detail =
      get_json("/api/reports/account-detail?account_id=" + std::to_string(id_of("1000")) + "&start=2026-01-01&end=2026-12-31");
  // The range starts after the opening entry, so two lines remain, and the total is their net
  // movement, 1200.00 - 200.50, not the account's balance.
  EXPECT_EQ(detail["lines"].size(), 2u) << detail.dump(1);
  EXPECT_EQ(detail["total"], 999.5) << detail.dump(1);
  EXPECT_EQ(detail["credit_normal"], false) << detail.dump(1);
}

TEST_F(StatementsApiTest, TheDashboardKeepsItsAccountChoice) {
  Json first = get_json("/api/dashboard");
  // Nothing has been stored yet, so this is the default choice. It has to be read before the post
  // below, which changes the choice for the shared books.
  EXPECT_EQ(first["recent_account_id"], id_of("1000")) << first.dump(1);
  EXPECT_EQ(first["bank_accounts"][0]["balance"], 5999.5) << first.dump(1);
  EXPECT_EQ(first["recent_transactions"].size(), 3u) << first.dump(1);
  EXPECT_EQ(first["monthly_data"].size(), 6u) << first.dump(1);

  // The id goes out as a string here, while the refusal cases below send it as a number.
  const Reply stored = client->post("/api/dashboard/account", {{"account_id", std::to_string(id_of("1010"))}});
  EXPECT_EQ(stored.status, 200) << stored.body;
  EXPECT_EQ(stored.json(), Json({{"success", true}})) << stored.body;
  // This request names no account, so the new choice can only come from what the server kept.
  // Account 1010 has no postings, hence the empty list.
  Json after = get_json("/api/dashboard");
  EXPECT_EQ(after["recent_account_id"], id_of("1010")) << after.dump(1);
  EXPECT_EQ(after["recent_transactions"], Json::array()) << after.dump(1);
}

TEST_F(StatementsApiTest, AccountDetailComesInWindows) {
  // An empty start sets no lower bound, so the 2025 opening entry is included and the account has
  // three lines.
  const std::string path = "/api/reports/account-detail?account_id=" + std::to_string(id_of("1000")) + "&start=&end=2026-12-31";
  const Json whole = get_json(path);
  EXPECT_FALSE(whole.contains("line_count")) << "without a window the answer is as before: " << whole.dump(1);
  ASSERT_EQ(whole["lines"].size(), 3u) << whole.dump(1);

  const Json first = get_json(path + "&limit=2");
  // line_count and total describe the whole period, while lines holds only the window. The running
  // balance after two lines is 5000.00 + 1200.00 = 6200.00.
  EXPECT_EQ(first["line_count"], 3) << first.dump(1);
  EXPECT_EQ(first["offset"], 0) << first.dump(1);
  EXPECT_EQ(first["opening"], 0.0) << first.dump(1);
  EXPECT_EQ(first["total"], whole["total"]) << "the total covers the whole period: " << first.dump(1);
  ASSERT_EQ(first["lines"].size(), 2u) << first.dump(1);
  EXPECT_EQ(first["lines"][1]["balance"], 6200.0) << first.dump(1);

  const Json last = get_json(path + "&limit=2&offset=2");
  ASSERT_EQ(last["lines"].size(), 1u) << last.dump(1);
  // The opening of a later window is the balance after the lines it skips, so its own balances
  // carry on from there: 6200.00 - 200.50 = 5999.50.
  EXPECT_EQ(last["opening"], 6200.0) << last.dump(1);
  const Json& line = last["lines"][0];
  EXPECT_EQ(line["description"], whole["lines"][2]["description"]) << last.dump(1);
  EXPECT_EQ(line["credit"], 200.5) << last.dump(1);
  EXPECT_EQ(line["balance"], 5999.5) << last.dump(1);
  EXPECT_EQ(line["cleared"], false) << last.dump(1);
  ASSERT_EQ(line["entry_lines"].size(), 2u) << "the entry's lines come along for a split view: " << last.dump(1);
  // Account 6000 comes first because the repairs entry was posted with its debit line first.
  EXPECT_EQ(line["entry_lines"][0]["account_code"], "6000") << last.dump(1);
  EXPECT_GT(line["transaction_id"].get<std::int64_t>(), 0) << last.dump(1);

  // An offset without a limit is accepted too; 5 lies beyond the three lines.
  EXPECT_EQ(get_json(path + "&offset=5")["lines"], Json::array()) << "past the end the window is empty";
}

// Every window is the same slice of the whole detail, whichever way the
// window is read: a window near the start of a busy account walks the entries
// by date, others sort the account's lines. Dates out of posting order, ties
// and an entry with two lines of the account are where the two could differ.
TEST_F(StatementsApiTest, EveryWindowIsASliceOfTheWholeDetail) {
  // Two fresh accounts keep these entries out of the account details and balances that the other
  // tests check. Both are assets and each entry moves money between them, so total assets stay the
  // same too.
  get_db([](SQLite::Database& db) {
    db.exec("INSERT INTO accounts (code, name, type) VALUES ('1998', 'Window source', 'asset'), "
            "('1999', 'Window test', 'asset')");
  });
  const std::int64_t account = id_of("1999");
  const std::int64_t source = id_of("1998");
  int n = 0;
  // Three entries fall on 2024-01-01 and two on 2024-03-01, and the first one posted has the
  // latest date. Amounts run from 1000 to 6000 cents, so each entry can be told apart.
  for (const char* date : {"2024-03-01", "2024-01-01", "2024-02-01", "2024-01-01", "2024-03-01", "2024-01-01"}) {
    const Cents amount = 1000 * ++n;
    std::vector<PostingLine> lines = {{.account_id = account, .debit = amount}, {.account_id = source, .credit = amount}};
    // The fourth entry touches the account twice: 4000 debit against 300 credit here and 3700
    // credit on the source, which still balances. Six entries therefore give seven lines.
    if (n == 4) {
      lines = {{.account_id = account, .debit = amount},
               {.account_id = account, .credit = 300},
               {.account_id = source, .credit = amount - 300}};
    }
    get_db([&](SQLite::Database& db) {
      post_entry(db, Posting{.date = date, .description = "window " + std::to_string(n), .lines = lines,
                             .audit = std::nullopt});
    });
  }
  const std::string path = "/api/reports/account-detail?account_id=" + std::to_string(account) + "&start=&end=2026-12-31";
  const Json whole = get_json(path)["lines"];
  ASSERT_EQ(whole.size(), 7u) << whole.dump(1);
  std::vector<Cents> balances;
  for (const Json& line : whole) {
    // The expected balances are summed here in whole cents from the full answer's debits and
    // credits, so the windows are not checked against balances the server worked out.
    balances.push_back((balances.empty() ? 0 : balances.back()) + to_cents(line["debit"]) - to_cents(line["credit"]));
  }
  // Offsets run up to the line count itself, so for each limit the last window is empty.
  for (std::size_t limit = 1; limit <= whole.size(); ++limit) {
    for (std::size_t offset = 0; offset <= whole.size(); ++offset) {
      const Json window =
          get_json(path + "&limit=" + std::to_string(limit) + "&offset=" + std::to_string(offset))["lines"];
      const std::size_t end = std::min(whole.size(), offset + limit);
      // With limit 3 and offset 6, end is min(7, 9) = 7 and one line is expected. The inner min
      // keeps the unsigned subtraction from wrapping should an offset ever pass the end. The size
      // has to be asserted, because the loop below indexes whole by it.
      ASSERT_EQ(window.size(), end - std::min(offset, end)) << limit << " from " << offset;
      for (std::size_t i = 0; i < window.size(); ++i) {
        const Json& expected = whole[offset + i];
        for (const char* key : {"date", "description", "debit", "credit"}) {
          EXPECT_EQ(window[i][key], expected[key]) << key << ", " << limit << " from " << offset;
        }
        EXPECT_EQ(to_cents(window[i]["balance"]), balances[offset + i]) << limit << " from " << offset;
      }
    }
  }
}

TEST_F(StatementsApiTest, RefusalsAnswerStatusAndSentence) {
  struct Case {
    std::string what;
    std::string method;
    std::string path;
    std::string body;
    int status;
    std::string error;
  };
  // The limits 0 and 5001 lie just outside the accepted range of 1 to 5000, and offset -1 just
  // below its minimum. The table is built inside the test because id_of needs the open company.
  const std::vector<Case> cases = {
      {"detail of no account", "GET", "/api/reports/account-detail?account_id=99999", "", 404, "Account not found"},
      {"detail without an account", "GET", "/api/reports/account-detail", "", 400, "account_id required"},
      {"a window of no lines", "GET", "/api/reports/account-detail?account_id=1&limit=0", "", 400,
       "limit must be a whole number from 1 to 5000."},
      {"a window too large", "GET", "/api/reports/account-detail?account_id=1&limit=5001", "", 400,
       "limit must be a whole number from 1 to 5000."},
      {"a window before the first line", "GET", "/api/reports/account-detail?account_id=1&offset=-1", "", 400,
       "offset must be a whole number, 0 or more."},
      {"a start that is no date", "GET", "/api/reports/profit-loss?start=soon", "", 400,
       "Invalid start date 'soon' — expected YYYY-MM-DD."},
      {"storing an account that is no bank", "POST", "/api/dashboard/account",
       Json({{"account_id", id_of("1500")}}).dump(), 400, "Not an active bank account."},
      {"storing without an account", "POST", "/api/dashboard/account", "{}", 400, "An account_id is required."},
  };
  for (const Case& c : cases) {
    const Reply reply = client->send(c.method, c.path, c.body, "application/json");
    EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.body;
    // The whole body is compared, so an extra key beside the error would fail as well.
    EXPECT_EQ(reply.json(), Json({{"error", c.error}})) << c.what << ": " << reply.body;
  }
}

}  // namespace
}  // namespace quilby::test
