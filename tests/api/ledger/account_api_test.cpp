/*
 * Checks the chart of accounts through its API: refused requests, one account from creation to
 * retirement, the check info of a bank account and the Schedule E lines. chart fetches the list,
 * account picks a row out of it by code and id_of takes that row's id, so the cases can name
 * accounts by code. post skips the API and writes ledger entries with post_entry, in cents. The
 * company is shared, so entries posted by one case are still there in the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <SQLiteCpp/SQLiteCpp.h>

#include "books/money.h"
#include "ledger/posting.h"
#include "open_company_suite.h"
#include "test_app.h"
#include "vault/get_db.h"

namespace quilby::test {
namespace {

// One unlocked company for the suite; the cases use their own account codes.
class AccountApiTest : public OpenCompanySuite<AccountApiTest> {
 protected:
  static void SetUpTestSuite() {
    open_company("Chart Test", "password-chart");
  }
  // An answer other than a 200 with an array fails the case and is replaced by an empty array, so
  // callers can loop over the result without a check of their own.
  static Json chart() {
    const Reply reply = client->get("/api/accounts");
    const Json list = reply.json();
    EXPECT_TRUE(reply.status == 200 && list.is_array()) << reply.status << " " << reply.body;
    return list.is_array() ? list : Json::array();
  }

  // Gives null when no account has the code; the cases use this to see that a retired account has
  // left the list.
  static Json account(const std::string& code) {
    for (const Json& a : chart()) {
      if (a.value("code", "") == code) return a;
    }
    return nullptr;
  }

  // Returns 0 for a code that is not in the chart, so a case that builds a path from the id should
  // make sure it is not 0.
  static std::int64_t id_of(const std::string& code) {
    const Json a = account(code);
    return a.is_object() ? a.value("id", std::int64_t{0}) : 0;
  }

  // Entries are posted straight into the working database; posting has its own suite.
  static void post(const std::string& date, const std::string& reference, std::int64_t debit_account,
                         std::int64_t credit_account, Cents amount) {
    // Both lines carry the same amount, so the entry balances. Amounts are in cents: 10000 stands
    // for 100.00.
    get_db([&](SQLite::Database& db) {
      post_entry(db, Posting{.date = date, .description = "test", .reference = reference,
                             .lines = {{.account_id = debit_account, .debit = amount},
                                       {.account_id = credit_account, .credit = amount}},
                             .audit = std::nullopt});
    });
  }

};

// One refused request and its answer. The body is raw text rather than Json so that malformed
// input such as {oops can be sent too, and the loop expects the error to be the only key in the
// answer.
struct RefusalCase {
  std::string what;
  std::string method;
  std::string path;  // "{checking}" stands for the checking account's id
  std::string body;
  int status;
  std::string error;
};

TEST_F(AccountApiTest, RefusalsAnswerStatusAndSentence) {
  const std::int64_t checking = id_of("1000");
  ASSERT_NE(checking, 0);
  // Gives checking a ledger line, which the retire case below relies on: the refusal it expects is
  // the one for an account with transactions.
  post("2026-01-02", "", checking, id_of("4000"), 10000);
  const std::string type_error = "Account type must be one of asset, liability, equity, income, expense.";
  // A numeric code counts the same as its text. 1000 therefore collides with the default chart,
  // while 1060 gets past the code check, so that the blank name or the bad type is what the answer
  // complains about.
  const std::vector<RefusalCase> cases = {
      {"body not an object", "POST", "/api/accounts", "[1, 2]", 400,
       "Invalid request body (expected a JSON object)."},
      {"body not JSON counts as empty", "POST", "/api/accounts", "{oops", 400, "An account code is required."},
      {"blank code", "POST", "/api/accounts", R"({"code": "  ", "name": "Till", "type": "asset"})", 400,
       "An account code is required."},
      {"blank name", "POST", "/api/accounts", R"({"code": 1060, "name": " ", "type": "asset"})", 400,
       "An account name is required."},
      {"unknown type", "POST", "/api/accounts", R"({"code": 1060, "name": "Till", "type": "bank"})", 400,
       type_error},
      {"type not text", "POST", "/api/accounts", R"({"code": 1060, "name": "Till", "type": 1})", 400, type_error},
      {"numeric code of the default chart", "POST", "/api/accounts",
       R"({"code": 1000, "name": "Dup", "type": "asset"})", 400, "Account code 1000 already exists"},
      {"code of the wrong type", "POST", "/api/accounts", R"({"code": ["1060"], "name": "Till", "type": "asset"})",
       400, "Account code must be text or a number."},
      {"name of the wrong type", "POST", "/api/accounts", R"({"code": "1060", "name": 7, "type": "asset"})", 400,
       "Account name must be text."},
      {"description of the wrong type", "POST", "/api/accounts",
       R"({"code": "1060", "name": "Till", "type": "asset", "description": {}})", 400,
       "Account description must be text."},
      {"parent not an id", "POST", "/api/accounts",
       R"({"code": "1060", "name": "Till", "type": "asset", "parent_id": "first"})", 400,
       "Parent account must be an account id."},
      {"parent that does not exist", "POST", "/api/accounts",
       R"({"code": "1060", "name": "Till", "type": "asset", "parent_id": 9999})", 400,
       "Parent account 9999 not found."},
      {"bank flag of the wrong type", "POST", "/api/accounts",
       R"({"code": "1060", "name": "Till", "type": "asset", "is_bank": "yes"})", 400,
       "The bank flag is_bank must be true or false."},
      {"change a missing account", "PUT", "/api/accounts/9999", R"({"code": "9999", "name": "X", "type": "asset"})",
       404, "Account not found."},
      {"change with a body not an object", "PUT", "/api/accounts/{checking}", "\"x\"", 400,
       "Invalid request body (expected a JSON object)."},
      {"change to a taken code", "PUT", "/api/accounts/{checking}",
       R"({"code": "1010", "name": "Checking Account", "type": "asset"})", 400, "Account code 1010 already exists"},
      {"unknown Schedule E line", "PUT", "/api/accounts/{checking}",
       R"({"code": "1000", "name": "Checking Account", "type": "asset", "schedule_e_line": " rent "})", 400,
       "Unknown Schedule E line: rent"},
      {"Schedule E line not text", "PUT", "/api/accounts/{checking}",
       R"({"code": "1000", "name": "Checking Account", "type": "asset", "schedule_e_line": 5})", 400,
       "Unknown Schedule E line: 5"},
      {"retire an account with lines", "DELETE", "/api/accounts/{checking}", "", 400,
       "This account has transactions and cannot be deleted. You can deactivate it instead."},
      {"check info of a missing account", "GET", "/api/accounts/9999/check-info", "", 404, "Account not found."},
  };
  // The full chart is kept and compared after the loop, so a refused request that still stored
  // part of its change is noticed.
  const Json before = chart();
  for (const RefusalCase& c : cases) {
    std::string path = c.path;
    // The 10 is the length of "{checking}". With an id of 1 the path becomes /api/accounts/1, and
    // paths without the placeholder are sent unchanged.
    if (auto at = path.find("{checking}"); at != std::string::npos) {
      path.replace(at, 10, std::to_string(checking));
    }
    const Reply reply = client->send(c.method, path, c.body, "application/json");
    EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.body;
    EXPECT_EQ(reply.json(), Json({{"error", c.error}})) << c.what << ": " << reply.body;
  }
  EXPECT_EQ(chart(), before);
}

TEST_F(AccountApiTest, CreateChangeAndRetireThroughTheApi) {
  // The code is sent as a number and found again as text, and the empty parent_id is stored as
  // null. The bank flag sticks because the account starts out as an asset.
  Reply created = client->post("/api/accounts", {{"code", 6510}, {"name", "Lawn care"}, {"type", "asset"},
                                                 {"is_bank", true}, {"parent_id", ""}});
  ASSERT_EQ(created.status, 200) << created.body;
  EXPECT_EQ(created.json(), Json({{"success", true}}));
  Json stored = account("6510");
  ASSERT_TRUE(stored.is_object()) << chart();
  const std::int64_t id = stored.value("id", std::int64_t{0});
  // The keys are compared in sequence, so a field that changes its place fails the case just as an
  // added or lost one does.
  std::vector<std::string> keys;
  for (const auto& item : stored.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "code", "name", "type", "description", "is_active", "created_at",
                                            "parent_id", "schedule_e_line", "is_bank"}));
  EXPECT_EQ(stored["is_bank"], 1);
  EXPECT_EQ(stored["parent_id"], nullptr);

  const std::string path = "/api/accounts/" + std::to_string(id);
  // Turning the account into an expense clears the bank flag although is_bank is still sent as
  // true, which is why 0 is expected below.
  const Json change = {{"code", "6510"}, {"name", "Lawn care"}, {"type", "expense"}, {"is_bank", true},
                       {"schedule_e_line", "insurance"}, {"parent_id", id_of("6900")}};
  ASSERT_EQ(client->put(path, change).status, 200);
  stored = account("6510");
  EXPECT_EQ(stored["is_bank"], 0) << stored;
  EXPECT_EQ(stored["schedule_e_line"], "insurance") << stored;
  EXPECT_EQ(stored["parent_id"], id_of("6900")) << stored;

  // A change that leaves out schedule_e_line keeps the stored line instead of clearing it.
  Json keep = change;
  keep.erase("schedule_e_line");
  ASSERT_EQ(client->put(path, keep).status, 200);
  EXPECT_EQ(account("6510")["schedule_e_line"], "insurance");

  Json tree_node;
  // The search does not descend into nodes, so the account must appear at the top level even
  // though it has a parent. Nodes point to their parent through parent_id and hold exactly the six
  // keys compared below.
  const Json tree = client->get("/api/accounts/tree").json();
  // An answer that is not an array is treated as empty; tree_node then stays null and the
  // comparison reports the failure.
  for (const Json& node : tree.is_array() ? tree : Json::array()) {
    if (node.value("id", std::int64_t{0}) == id) tree_node = node;
  }
  EXPECT_EQ(tree_node, Json({{"id", id}, {"code", "6510"}, {"name", "Lawn care"}, {"type", "expense"},
                             {"description", ""}, {"parent_id", id_of("6900")}}));

  const Reply retired = client->del(path);
  EXPECT_EQ(retired.status, 200) << retired.body;
  EXPECT_EQ(account("6510"), nullptr);
  // Retiring an id that does not exist still answers 200, whereas a PUT to the same id answers
  // 404.
  EXPECT_EQ(client->del("/api/accounts/9999").status, 200);
}

TEST_F(AccountApiTest, CheckInfoOfABankAccount) {
  ASSERT_EQ(client->post("/api/accounts", {{"code", "1070"}, {"name", "Rent account"}, {"type", "asset"}}).status, 200);
  const std::int64_t bank = id_of("1070");
  const std::int64_t repairs = id_of("6900");
  const std::int64_t equity = id_of("3000");
  // In cents, 500000 comes in and 12050, 1000 and 2000 go out, leaving 484950, which is answered
  // as 4849.5. The reference "0102" counts as check 102, so the next one is 103, and the later
  // "ACH" is passed over because it is not a number.
  post("2026-01-01", "", bank, equity, 500000);
  post("2026-01-03", "101", repairs, bank, 12050);
  post("2026-01-04", "0102", repairs, bank, 1000);
  post("2026-01-05", "ACH", repairs, bank, 2000);
  const Reply reply = client->get("/api/accounts/" + std::to_string(bank) + "/check-info");
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.json(), Json({{"balance", 4849.5}, {"next_check", "103"}})) << reply.body;
}

TEST_F(AccountApiTest, ScheduleELinesForTheAccountEditor) {
  // The name arrives with a space on either side, encoded as %20, and must still lead to a
  // suggestion.
  const Reply reply = client->get("/api/schedule-e/lines?account_name=%20Lawn%20care%20");
  const Json answer = reply.json();
  ASSERT_TRUE(answer.is_object() && answer.contains("lines")) << reply.status << " " << reply.body;
  EXPECT_EQ(answer["suggested"], "cleaning");
  EXPECT_EQ(answer["lines"].size(), 15u) << answer;
  EXPECT_EQ(answer["lines"][0], Json({{"key", "advertising"}, {"label", "Advertising"}}));
  // Index 14 is the last of the 15 lines, so the order is checked as well: advertising comes first
  // and other comes last.
  EXPECT_EQ(answer["lines"][14], Json({{"key", "other"}, {"label", "Other (see uncategorized accounts)"}}));
  // A blank name and a missing one both give an empty suggestion, not null and not an error.
  EXPECT_EQ(client->get("/api/schedule-e/lines?account_name=%20").json()["suggested"], "");
  EXPECT_EQ(client->get("/api/schedule-e/lines").json()["suggested"], "");
}

}  // namespace
}  // namespace quilby::test
