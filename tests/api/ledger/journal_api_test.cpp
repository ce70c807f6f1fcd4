/*
 * Drives the journal over HTTP: entries are created, edited, tagged, deleted, listed and searched,
 * and the closing date and audit log are checked along the way. Most cases build a balanced
 * two-line body, post it, and look the entry up again by id in the list, where a null result means
 * it is gone or filtered out. The company is shared, so cases keep to their own dates, and the
 * closing date is reset after each one. One case writes to the database directly to obtain a
 * reconciled entry.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "open_company_suite.h"
#include "test_app.h"
#include "vault/get_db.h"

namespace quilby::test {
namespace {

// One unlocked company for the suite; each case uses its own dates.
class JournalApiTest : public OpenCompanySuite<JournalApiTest> {
 protected:
  // Looks the accounts up by code, since the entries need their ids. The check at the end reports
  // a missing checking account here, before a case posts to id 0.
  static void SetUpTestSuite() {
    open_company("Journal Test", "password-journal");
    for (const Json& a : client->get("/api/accounts").json()) {
      if (a["code"] == "1000") checking = a["id"];
      if (a["code"] == "4000") rent = a["id"];
    }
    ASSERT_NE(checking, 0);
  }
  // The closing date holds for the whole company. If a case stopped early with the books closed,
  // later cases would have their writes refused with 409.
  void TearDown() override { client->post("/api/book-close", {{"closed_through", ""}}); }

  // The amount is Json so that a case can send a number or text. The same value goes on both
  // sides, which keeps the entry balanced. Cases rely on the order of the lines: checking is 0 and
  // rent is 1.
  static Json entry(const std::string& date, const Json& amount, const std::string& description = "Rent") {
    return {{"date", date},
            {"description", description},
            {"lines", Json::array({{{"account_id", checking}, {"debit", amount}},
                                   {{"account_id", rent}, {"credit", amount}}})}};
  }

  static std::int64_t create(const Json& body) {
    const Reply reply = client->post("/api/transactions", body);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json().value("id", std::int64_t{0});
  }

  // The query is appended after the limit, so it must begin with "&". Null means that the entry is
  // not among the rows returned.
  static Json listed(std::int64_t id, const std::string& query = "") {
    for (const Json& row : client->get("/api/transactions?limit=1000" + query).json()) {
      if (row["id"] == id) return row;
    }
    return nullptr;
  }

  static inline std::int64_t checking = 0;
  static inline std::int64_t rent = 0;
};

TEST_F(JournalApiTest, ClosedPeriodAnswers409NamingTheDate) {
  // Has to be created while the books are still open; the same post after the closing would be
  // refused.
  const std::int64_t closed = create(entry("2024-06-30", 10));
  Reply reply = client->post("/api/book-close", {{"closed_through", "2024-12-31"}, {"note", "filed"}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.json(), Json({{"success", true}, {"closed_through", "2024-12-31"}}));
  // Counted after the closing, so that any difference later comes from the refused writes.
  const std::int64_t audit_rows = client->get("/api/audit-log?limit=1000").json().size();

  const std::string message =
      "The books are closed through 2024-12-31, so this entry cannot be added, changed or deleted. If it really has "
      "to change, move the closing date back in Company & Segments first — and remember the return you filed was "
      "based on the figures as they are now.";
  const std::string path = "/api/transactions/" + std::to_string(closed);
  // The insert is dated on the closing day itself, which counts as closed. The edit would move the
  // entry to an open date, but its present date is closed, so it is refused too. Even changing the
  // tag is a write to a closed entry.
  const std::vector<std::pair<std::string, std::function<Reply()>>> writes = {
      {"insert", [&] { return client->post("/api/transactions", entry("2024-12-31", 5)); }},
      {"edit", [&] { return client->put(path, entry("2025-03-01", 5)); }},
      {"delete", [&] { return client->del(path); }},
      {"segment", [&] { return client->patch(path + "/segment", {{"property_tag", "Oak"}}); }},
  };
  for (const auto& [what, write] : writes) {
    reply = write();
    EXPECT_EQ(reply.status, 409) << what << ": " << reply.body;
    EXPECT_EQ(reply.json().value("error", ""), message) << what;
  }
  // The edit would have changed the date, so the old one shows that it did not take effect.
  EXPECT_EQ(listed(closed)["date"], "2024-06-30");
  EXPECT_EQ(client->get("/api/audit-log?limit=1000").json().size(), audit_rows) << "refused writes leave no audit row";

  // An empty date reopens the books, and the audit row keeps the date they had been closed
  // through.
  reply = client->post("/api/book-close", {{"closed_through", ""}});
  EXPECT_EQ(reply.json()["closed_through"], "");
  const Json newest = client->get("/api/audit-log?limit=1").json();
  ASSERT_EQ(newest.size(), 1u);
  EXPECT_EQ(newest[0]["summary"], "Books reopened (were closed through 2024-12-31)");
  EXPECT_EQ(client->get("/api/book-close").json()["closed_through"], "");
}

TEST_F(JournalApiTest, EntryLifeCycleWithBalancesAndAuditDetail) {
  // A date without dashes is accepted and comes back as 2025-01-05; an amount sent as text comes
  // back as the number 100.5.
  const std::int64_t id = create(entry("20250105", "100.50", ""));
  Json row = listed(id, "&account_id=" + std::to_string(checking));
  ASSERT_TRUE(row.is_object());
  EXPECT_EQ(row["date"], "2025-01-05");
  EXPECT_EQ(row["total_amount"], 100.5);
  EXPECT_EQ(row["account_delta"], 100.5);
  // Checked for presence alone, because other cases post to the same account and the figure
  // depends on them.
  EXPECT_TRUE(row.contains("balance"));
  ASSERT_EQ(row["lines"].size(), 2u);
  EXPECT_EQ(row["lines"][0]["account_code"], "1000");
  EXPECT_EQ(row["lines"][0]["account_is_bank"], 1);
  EXPECT_EQ(row["lines"][1]["credit"], 100.5);

  Reply reply = client->put("/api/transactions/" + std::to_string(id), entry("2025-01-06", 20, "Rent Jan"));
  EXPECT_EQ(reply.json(), Json({{"success", true}})) << reply.body;
  // The blanks around the tag are trimmed, as the reply and the filter on "Maple" show.
  reply = client->patch("/api/transactions/" + std::to_string(id) + "/segment", {{"property_tag", "  Maple "}});
  EXPECT_EQ(reply.json(), Json({{"success", true}, {"property_tag", "Maple"}, {"document", nullptr}}));
  EXPECT_EQ(listed(id, "&property=Maple")["description"], "Rent Jan");

  const Json audit = client->get("/api/audit-log?limit=1").json();
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0]["summary"], "Segment changed from (none) to Maple");
  const Json detail = client->get("/api/audit-log/" + audit[0]["id"].dump()).json();
  EXPECT_EQ(detail["detail"]["before"]["transaction"]["property_tag"], "");
  EXPECT_EQ(detail["detail"]["after"]["transaction"]["property_tag"], "Maple");
  // The audit detail holds amounts in cents: the 20 from the edit appears as 2000, while the list
  // gives amounts in whole units.
  EXPECT_EQ(detail["detail"]["after"]["lines"][0]["debit"], 2000);

  reply = client->del("/api/transactions/" + std::to_string(id));
  EXPECT_EQ(reply.json(), Json({{"success", true}}));
  EXPECT_TRUE(listed(id).is_null());
}

TEST_F(JournalApiTest, RefusalsAnswerStatusAndSentence) {
  const std::int64_t id = create(entry("2025-02-01", 7));
  // Marks both lines as reconciled directly in the database, which spares the case a full
  // reconciliation.
  get_db([&](SQLite::Database& db) {
    db.exec("UPDATE transaction_lines SET cleared = 1, reconciliation_id = 1 WHERE transaction_id = " +
            std::to_string(id));
  });
  const std::string path = "/api/transactions/" + std::to_string(id);
  struct Case {
    std::string what;
    std::function<Reply()> send;
    int status;
    Json answer;
  };
  // Text that is no JSON is treated as an empty body, so the complaint is about the missing date;
  // "[1]" does parse and is refused for its shape. The refused edit carries a "code" besides its
  // sentence, the refused delete does not. Answers are compared whole, so an added field fails the
  // case.
  const std::vector<Case> cases = {
      {"body not JSON counts as empty",
       [] { return client->send("POST", "/api/transactions", "not json", "application/json"); }, 400,
       {{"error", "A transaction date is required."}}},
      {"body not an object", [] { return client->send("POST", "/api/transactions", "[1]", "application/json"); }, 400,
       {{"error", "Invalid request body (expected a JSON object)."}}},
      {"reconciled edit", [&] { return client->put(path, entry("2025-02-01", 8)); }, 409,
       {{"error",
         "This transaction is part of a completed reconciliation. Undo that reconciliation before editing it."},
        {"code", "reconciled"}}},
      {"reconciled delete", [&] { return client->del(path); }, 409,
       {{"error",
         "This transaction is part of a completed reconciliation. Undo that reconciliation before deleting it."}}},
      {"missing entry", [] { return client->put("/api/transactions/999999", entry("2025-02-01", 8)); }, 404,
       {{"error", "Transaction not found."}}},
      {"segment without the key", [&] { return client->patch(path + "/segment", Json::object()); }, 400,
       {{"error", "A property_tag is required."}}},
      {"bad list account", [] { return client->get("/api/transactions?account_id=abc"); }, 400,
       {{"error", "Invalid account_id 'abc'."}}},
      {"bad closing date", [] { return client->post("/api/book-close", {{"closed_through", "2024-13-01"}}); }, 400,
       {{"error", "Invalid date '2024-13-01' — expected YYYY-MM-DD."}}},
      {"missing audit row", [] { return client->get("/api/audit-log/999999"); }, 404, {{"error", "Not found"}}},
  };
  for (const Case& c : cases) {
    const Reply reply = c.send();
    EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.body;
    EXPECT_EQ(reply.json(), c.answer) << c.what << ": " << reply.body;
  }
  // Differs from a closed period, where the same request is refused.
  const Reply reply = client->patch(path + "/segment", {{"property_tag", "Oak"}});
  EXPECT_EQ(reply.status, 200) << "a tag moves no amount, so a reconciled entry takes it: " << reply.body;
}

TEST_F(JournalApiTest, SearchCoversMemosAndAmounts) {
  Json body = entry("2023-03-14", "1234.56", "Spring work");
  body["reference"] = "CHK-77";
  body["lines"][1]["memo"] = "Gutter cleaning";
  const std::int64_t id = create(body);
  // Lies in the searched date range but matches none of the searches, so a search that returned
  // everything would fail.
  const std::int64_t other = create(entry("2023-03-15", "99.10", "Other work"));
  struct Case {
    std::string search;
    bool finds;
  };
  // The first three find the description, the reference and a memo, whatever the case of the
  // letters. An amount must be given in full: "1,234.56" and "$1,234.56" match 1234.56, but
  // "1234.5" and "1234" do not.
  const std::vector<Case> cases = {
      {"spring", true},   {"chk-77", true},     {"GUTTER", true},  {"1234.56", true},  {"1,234.56", true},
      {"$1,234.56", true}, {"1234.5", false},   {"1234", false},   {"123", false},     {"roof", false},
  };
  // Encodes just the dollar sign and the comma. A search with a blank, "&" or "%" would need its
  // own replacement here.
  const auto encoded = [](const std::string& text) {
    std::string out;
    for (char c : text) out += c == '$' ? "%24" : c == ',' ? "%2C" : std::string(1, c);
    return out;
  };
  for (const Case& c : cases) {
    const std::string query = "&start=2023-03-01&end=2023-03-31&search=" + encoded(c.search);
    EXPECT_EQ(listed(id, query) != nullptr, c.finds) << c.search;
    EXPECT_EQ(listed(other, query), nullptr) << c.search;
  }
}

// A search that matches no text anywhere is answered without reading the
// entries; texts written later by an edit or a new memo must still be found.
TEST_F(JournalApiTest, SearchFindsTextsAddedByEdits) {
  const std::int64_t id = create(entry("2023-04-02", "45.00", "Plumbing visit"));
  const std::string path = "/api/transactions/" + std::to_string(id);
  const std::string april = "&start=2023-04-01&end=2023-04-30&search=";
  // Searched once before the edit, so the word is known to be absent and must be found after it is
  // written.
  EXPECT_EQ(listed(id, april + "zebra"), nullptr);
  // Puts new words in the description, the reference and a memo, so that the searches below reach
  // each of the three.
  Json edited = entry("2023-04-02", "45.00", "Zebra crossing paint");
  edited["reference"] = "WO-918";
  edited["lines"][0]["memo"] = "Stripes";
  ASSERT_EQ(client->put(path, edited).status, 200);
  for (const char* search : {"zebra", "CROSSING", "wo-918", "stripes"}) {
    EXPECT_NE(listed(id, april + search), nullptr) << search;
  }
  EXPECT_EQ(listed(id, april + "plumbing"), nullptr) << "the old description is gone from the entry";
  ASSERT_EQ(client->del(path).status, 200);
  // Looks at the complete answer rather than for one id: after the delete the word must find no
  // entry at all.
  EXPECT_EQ(client->get("/api/transactions?start=2023-04-01&end=2023-04-30&search=zebra").json(), Json::array());
}

}  // namespace
}  // namespace quilby::test
