// The import preview before anything is written: rows imported before are
// marked, each statement of the file is its own account choice, and the
// account a statement was booked to is proposed the next time.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "import_request.h"
#include "open_company_suite.h"
#include "test_app.h"

namespace quilby::test {
namespace {

// The cases share one company and its audit log, so each brings its own account codes and names.
// The first case compares the whole list of statement audit rows, so a case that books a statement
// has to come after it.
class ImportReviewApiTest : public OpenCompanySuite<ImportReviewApiTest> {
 protected:
  static void SetUpTestSuite() { open_company("Import Review", "password-review"); }

  // Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
  // After a failed upload the body is therefore still parsed and returned.
  static Json preview(const std::string& fixture, const std::map<std::string, std::string>& fields = {}) {
    const Reply reply = upload(*client, fixture, import_fixture(fixture), fields);
    EXPECT_EQ(reply.status, 200) << fixture << ": " << reply.body;
    return reply.json();
  }

  // The rows as the screen sends them: the marked ones left out unless the
  // row's index is in `included`, where a marked row carries its confirmation.
  static Json screen_rows(const Json& preview, const std::vector<std::size_t>& included = {}) {
    Json rows = preview["rows"];
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // The key is absent on an unmarked row, so such a row goes back unchanged.
      if (!rows[i].contains("duplicate")) continue;
      if (std::find(included.begin(), included.end(), i) != included.end()) {
        // The confirmation repeats the fingerprint the preview gave this very row. With three
        // marked rows and included = {2}, rows 0 and 1 get "skip" and row 2 gets "_approved_fp";
        // the indexes count from 0 in preview order.
        rows[i]["_approved_fp"] = rows[i]["duplicate_fp"];
      } else {
        rows[i]["skip"] = true;
      }
    }
    return rows;
  }

  // Pairs each statement's name in the file with its key. The account is not part of it: that
  // travels in the mapping, under the same split name. A statement with a null key is left out.
  static Json statements_of(const Json& preview) {
    Json out = Json::array();
    for (const Json& s : preview["statements"]) {
      if (!s["key"].is_null()) out.push_back({{"split", s["split"]}, {"key", s["key"]}});
    }
    return out;
  }

  // Expects success, so a case about a refused request has to post directly instead.
  static Json execute(const Json& rows, const Json& mapping, const Json& statements) {
    const Reply reply =
        client->post("/api/import/execute", {{"rows", rows}, {"mapping", mapping}, {"statements", statements}});
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json();
  }

  // Gives 0 when no account has the name. The first match wins, so names must be unique within the
  // company.
  static std::int64_t account_id(const std::string& name) {
    for (const Json& a : client->get("/api/accounts").json()) {
      if (a["name"] == name) return a["id"];
    }
    return 0;
  }

  // The id is found by name after the post, so the name must not be one the company already has.
  static std::int64_t new_bank_account(const std::string& code, const std::string& name) {
    const Reply reply =
        client->post("/api/accounts", {{"code", code}, {"name", name}, {"type", "asset"}, {"is_bank", true}});
    EXPECT_EQ(reply.status, 200) << reply.body;
    return account_id(name);
  }

  // One element for each row in preview order, "" for an unmarked one. Comparing with a vector of
  // three therefore checks the number of rows as well as their marks.
  static std::vector<std::string> marks(const Json& preview) {
    std::vector<std::string> out;
    for (const Json& row : preview["rows"]) out.push_back(row.value("duplicate", ""));
    return out;
  }

  // The cases rely on the log listing the newest row first: front() is taken as the latest change.
  static std::vector<std::string> statement_audit() {
    std::vector<std::string> out;
    for (const Json& row : client->get("/api/audit-log?entity=statement_account&limit=20").json()) {
      out.push_back(row["action"].get<std::string>() + ": " + row["summary"].get<std::string>());
    }
    return out;
  }

  // Null when nothing is booked on that day. If several entries are, the first one listed stands
  // for the day, so callers need a date with a single entry.
  static Json lines_on(const std::string& date) {
    const Json entries = client->get("/api/transactions?limit=10&start=" + date + "&end=" + date).json();
    return entries.empty() ? Json() : entries[0]["lines"];
  }
};

// Runs one file through four rounds: a first import, a repeat with one row confirmed, a move to
// another account, and an import with no rows. Each round depends on what the one before it left
// in the books and in the remembered choice.
TEST_F(ImportReviewApiTest, TheSecondImportOfAStatementProposesItsAccountAndMarksItsRows) {
  const std::int64_t chosen = new_bank_account("1070", "Credit Union Share Draft");
  Json first = preview("remembered.ofx");
  ASSERT_EQ(first["statements"].size(), 1u) << first.dump();
  const Json statement = first["statements"][0];
  EXPECT_EQ(statement["split"], "Checking ...7788");
  EXPECT_EQ(statement["currency"], "USD");
  EXPECT_EQ(statement["account_type"], "CHECKING");
  EXPECT_EQ(statement["rows"], 3);
  EXPECT_EQ(statement["remembered"], false);
  EXPECT_EQ(statement["key"].get<std::string>().find("900077788"), std::string::npos) << "no account number shown";
  EXPECT_NE(first["suggestions"]["Checking ...7788"]["matched_id"], chosen);
  EXPECT_EQ(marks(first), std::vector<std::string>(3, "")) << "nothing was imported before";
  EXPECT_EQ(first["summary"]["duplicates"], 0);

  Json mapping = proposed_mapping(first);
  // Overrides the proposal with an account the preview did not suggest. When the second preview
  // proposes it, that can come only from the remembered choice.
  mapping["Checking ...7788"] = {{"account_id", chosen}};
  Json outcome = execute(screen_rows(first), mapping, statements_of(first));
  EXPECT_EQ(outcome["imported"], 3) << outcome.dump();
  EXPECT_EQ(outcome["left_out"], 0);
  EXPECT_EQ(statement_audit(),
            std::vector<std::string>{
                "create: Statements of \"Checking ...7788\" are imported into 1070 — Credit Union Share Draft"});

  // The same file again: the account chosen is proposed and every row is marked before anything is written.
  Json second = preview("remembered.ofx");
  EXPECT_EQ(second["suggestions"]["Checking ...7788"]["matched_id"], chosen) << second["suggestions"].dump();
  EXPECT_EQ(second["suggestions"]["Checking ...7788"]["remembered"], true);
  EXPECT_EQ(second["statements"][0]["remembered"], true);
  EXPECT_EQ(second["statements"][0]["key"], statement["key"]);
  EXPECT_EQ(marks(second), std::vector<std::string>(3, "certain"));
  EXPECT_EQ(second["summary"]["duplicates"], 3);
  EXPECT_EQ(second["summary"]["possible_duplicates"], 0);

  // Skipped as the screen proposes, except one the user includes on purpose.
  outcome = execute(screen_rows(second, {2}), proposed_mapping(second), statements_of(second));
  EXPECT_EQ(outcome["imported"], 1) << outcome.dump();
  EXPECT_EQ(outcome["left_out"], 2);
  EXPECT_EQ(outcome["skipped"], 2);
  EXPECT_EQ(outcome["skipped_duplicates"], 0);
  // The confirmed row is really booked a second time: its day now holds the entry of the first
  // import and this one.
  EXPECT_EQ(client->get("/api/transactions?limit=10&start=2019-04-05&end=2019-04-05").json().size(), 2u);
  EXPECT_EQ(statement_audit().size(), 1u) << "the same account again is no change";

  // Another account chosen on the screen: the marks follow the choice, and the change is remembered and audited.
  const std::int64_t other = new_bank_account("1071", "Share Savings");
  // The form field is text, so the choices are sent as dumped JSON: an object from split name to
  // account id, or to null for a new account. The marks depend on the account, so the same three
  // rows lose theirs when the choice changes.
  Json moved = preview("remembered.ofx", {{"statement_accounts", Json{{"Checking ...7788", other}}.dump()}});
  EXPECT_EQ(moved["suggestions"]["Checking ...7788"]["matched_id"], other);
  EXPECT_EQ(marks(moved), std::vector<std::string>(3, "")) << "nothing is booked to that account yet";
  Json fresh = preview("remembered.ofx", {{"statement_accounts", R"({"Checking ...7788": null})"}});
  EXPECT_TRUE(fresh["suggestions"]["Checking ...7788"]["matched_id"].is_null()) << "a new account";
  EXPECT_EQ(marks(fresh), std::vector<std::string>(3, ""));

  // Skips the three rows although none is marked. The statement's new account must be remembered
  // even when the import writes no entry.
  Json rows = moved["rows"];
  for (Json& row : rows) row["skip"] = true;
  outcome = execute(rows, proposed_mapping(moved), statements_of(moved));
  EXPECT_EQ(outcome["imported"], 0) << outcome.dump();
  EXPECT_EQ(outcome["left_out"], 3);
  EXPECT_EQ(statement_audit().front(),
            "update: Statements of \"Checking ...7788\" are imported into 1071 — Share Savings");
  // Previewed without a choice, so the proposal here comes from what the last execute stored.
  EXPECT_EQ(preview("remembered.ofx")["suggestions"]["Checking ...7788"]["matched_id"], other);
  const Json back = preview("remembered.ofx", {{"statement_accounts", Json{{"Checking ...7788", other}}.dump()}});
  EXPECT_EQ(back["suggestions"]["Checking ...7788"]["remembered"], true) << "chosen again, it is still last time's";
}

// The two statements are mapped to accounts of different types, and a second preview must return
// each one to its own account. That works because their keys differ.
TEST_F(ImportReviewApiTest, EachStatementOfAFileGoesToItsOwnAccount) {
  const std::int64_t checking = new_bank_account("1080", "Two Statement Checking");
  // Posted directly because the helper creates bank accounts of type asset, and this one is a
  // liability.
  const Reply card_reply =
      client->post("/api/accounts", {{"code", "2180"}, {"name", "Loonie Card"}, {"type", "liability"}});
  ASSERT_EQ(card_reply.status, 200) << card_reply.body;
  const std::int64_t card = account_id("Loonie Card");

  Json first = preview("two_statements.ofx");
  ASSERT_EQ(first["statements"].size(), 2u) << first.dump();
  EXPECT_EQ(first["statements"][0]["split"], "Checking ...0111");
  EXPECT_EQ(first["statements"][0]["currency"], "USD");
  EXPECT_EQ(first["statements"][0]["rows"], 2);
  EXPECT_EQ(first["statements"][1]["split"], "...9922");
  EXPECT_EQ(first["statements"][1]["currency"], "CAD");
  EXPECT_TRUE(first["statements"][1]["account_type"].is_null());
  EXPECT_EQ(first["statements"][1]["rows"], 1);
  EXPECT_NE(first["statements"][0]["key"], first["statements"][1]["key"]);

  Json mapping = proposed_mapping(first);
  mapping["Checking ...0111"] = {{"account_id", checking}};
  mapping["...9922"] = {{"account_id", card}};
  const Json outcome = execute(screen_rows(first), mapping, statements_of(first));
  EXPECT_EQ(outcome["imported"], 3) << outcome.dump();
  // Index 1 is the line on the statement's own account. The two dates differ, so each lookup
  // reaches the entry of one statement.
  EXPECT_EQ(lines_on("2019-05-02")[1]["account_id"], checking);
  EXPECT_EQ(lines_on("2019-05-04")[1]["account_id"], card) << "the same FITID on the card is its own movement";

  const Json second = preview("two_statements.ofx");
  EXPECT_EQ(second["suggestions"]["Checking ...0111"]["matched_id"], checking);
  EXPECT_EQ(second["suggestions"]["...9922"]["matched_id"], card);
  EXPECT_EQ(marks(second), std::vector<std::string>(3, "certain"));
}

// A CSV row can only be a possible duplicate. A row left out still counts,
// so that the identical row after it keeps its own fingerprint.
TEST_F(ImportReviewApiTest, ACsvFileMarksPossibleDuplicatesAndRemembersItsAccount) {
  const std::int64_t chosen = new_bank_account("1090", "Window Account");
  // Names the file's column headers for each field. The label takes the place of a statement name,
  // which is why the preview's split is "Card Checking"; the currency stays null.
  const Json layout = {{"date", "Posted"},
                       {"description", "Details"},
                       {"amount", "Debit/Credit"},
                       {"date_format", "ymd"},
                       {"bank_label", "Card Checking"}};
  const std::map<std::string, std::string> fields = {{"column_map", layout.dump()}};
  Json first = preview("twice.csv", fields);
  ASSERT_EQ(first["statements"].size(), 1u) << first.dump();
  EXPECT_EQ(first["statements"][0]["split"], "Card Checking");
  EXPECT_TRUE(first["statements"][0]["currency"].is_null());
  Json mapping = proposed_mapping(first);
  mapping["Card Checking"] = {{"account_id", chosen}};
  Json rows = first["rows"];
  // Leaves out the middle row, so rows 0 and 2 are booked and row 1 is not.
  rows[1]["skip"] = true;
  Json outcome = execute(rows, mapping, statements_of(first));
  EXPECT_EQ(outcome["imported"], 2) << outcome.dump();

  Json second = preview("twice.csv", fields);
  EXPECT_EQ(second["suggestions"]["Card Checking"]["matched_id"], chosen);
  // Row 1 must stay unmarked although it looks like its neighbour. If the skipped row had not been
  // counted, row 2 would have been stored under row 1's fingerprint, and the marks would read
  // "possible", "possible", "".
  EXPECT_EQ(marks(second), (std::vector<std::string>{"possible", "", "possible"}));
  EXPECT_EQ(second["summary"]["possible_duplicates"], 2);
  // Now the marked rows 0 and 2 are skipped and row 1 goes in. After that the file is fully
  // booked, so the last preview marks all three.
  outcome = execute(screen_rows(second), proposed_mapping(second), statements_of(second));
  EXPECT_EQ(outcome["imported"], 1) << outcome.dump();
  EXPECT_EQ(outcome["heuristic_duplicates"], Json::array()) << "the row the first run left out is no duplicate";
  EXPECT_EQ(marks(preview("twice.csv", fields)), std::vector<std::string>(3, "possible"));
}

TEST_F(ImportReviewApiTest, MalformedChoicesAreRefused) {
  // A choice has to be an account id or null; text in its place refuses the whole upload.
  const Reply bad_choice = upload(*client, "remembered.ofx", import_fixture("remembered.ofx"),
                                  {{"statement_accounts", R"({"Checking ...7788": "first"})"}});
  EXPECT_EQ(bad_choice.status, 400) << bad_choice.body;
  EXPECT_EQ(bad_choice.json()["error"], "Invalid statement accounts.");
  // Brackets that match but nest 100,000 levels deep. Both form fields that carry JSON must answer
  // this with a plain 400.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  for (const char* field : {"statement_accounts", "column_map"}) {
    const Reply reply = upload(*client, "twice.csv", import_fixture("twice.csv"), {{field, deep}});
    EXPECT_EQ(reply.status, 400) << field << ": " << reply.body.substr(0, 200);
  }
  // Three wrong shapes: not a list, an element without a key, and a key of 200 characters. Rows
  // and mapping are valid and empty, so the refusal can be due to the statements alone, even
  // though the message names rows and mapping.
  for (const Json& statements : {Json("all"), Json::array({Json{{"split", "A"}}}),
                                 Json::array({Json{{"split", "A"}, {"key", std::string(200, 'a')}}})}) {
    const Reply reply = client->post(
        "/api/import/execute", {{"rows", Json::array()}, {"mapping", Json::object()}, {"statements", statements}});
    EXPECT_EQ(reply.status, 400) << statements.dump();
    EXPECT_EQ(reply.json()["error"], "Invalid import request (rows/mapping missing).");
  }
}

}  // namespace
}  // namespace quilby::test
