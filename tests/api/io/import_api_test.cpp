/*
 * Drives the import through the HTTP API in its two steps: an upload returns a preview with rows,
 * suggestions and a summary, and /api/import/execute posts such rows under a mapping from the
 * file's account names to accounts. The tests then read entries, accounts, payees, layouts and
 * backups back to see what was really written. One company serves the whole suite, so what a test
 * posts or creates is still there for the next. That is why tests import under dates of their own,
 * delete the layouts they save, and have the closing date lifted after each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "import_request.h"
#include "log_lines.h"
#include "open_company_suite.h"
#include "shell/db_lock.h"
#include "shell/pipeline.h"
#include "test_app.h"
#include "vault/backups.h"
#include "vault/persist.h"
#include "vault/working_db.h"

namespace quilby::test {
namespace {

namespace fs = std::filesystem;

// One unlocked company for the suite; each fixture uses its own dates.
class ImportApiTest : public OpenCompanySuite<ImportApiTest> {
 protected:
  static void SetUpTestSuite() { open_company("Import Test", "password-import"); }
  // An empty date reopens the books. Two tests close them, one as late as 2022-12-31, and without
  // this later tests could not post entries dated before that.
  void TearDown() override { client->post("/api/book-close", {{"closed_through", ""}}); }

  // Uploads a fixture file and returns its preview. A refused file is reported here with the
  // server's answer, next to the name of the fixture.
  static Json parsed(const std::string& fixture, const std::map<std::string, std::string>& fields = {}) {
    const Reply reply = upload(*client, fixture, import_fixture(fixture), fields);
    EXPECT_EQ(reply.status, 200) << fixture << ": " << reply.body;
    return reply.json();
  }

  // Posts rows and expects 200 even when some of them fail, because failures of single rows are
  // told in the body's counts and errors. Tests of a refused request post directly instead.
  static Json execute(const Json& rows, const Json& mapping) {
    const Reply reply = client->post("/api/import/execute", {{"rows", rows}, {"mapping", mapping}});
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json();
  }

  // The entries of a single day: both bounds are inclusive, so the same date serves as start and
  // end.
  static Json entries_on(const std::string& date) {
    return client->get("/api/transactions?limit=1000&start=" + date + "&end=" + date).json();
  }

  // Finds an account by its name, not its code; 0 when there is none.
  static std::int64_t account_id(const std::string& name) {
    for (const Json& a : client->get("/api/accounts").json()) {
      if (a["name"] == name) return a["id"];
    }
    return 0;
  }

  // Checks status and message together; `what` names the case in the output, since many cases pass
  // through here.
  static void expect_error(const Reply& reply, int status, const std::string& error, const std::string& what) {
    EXPECT_EQ(reply.status, status) << what << ": " << reply.body;
    EXPECT_EQ(reply.json().value("error", ""), error) << what << ": " << reply.body;
  }

  // Gives the header names of bank.csv by role. `bank_label` is the name under which the file's
  // own account appears in the rows, and so the account the entries are posted to.
  static inline const Json BANK_CSV_MAP = {{"date", "Posted"},  {"description", "Details"},
                                          {"amount", "Debit/Credit"}, {"category", "Kind"},
                                          {"bank_label", "Card Checking"}};
};

// One expected line of a posted entry. `cleared` is 0 or 1, as the API returns it.
struct PostedLine {
  std::string account;
  double debit;
  double credit;
  int cleared;
};

struct FormatCase {
  std::string fixture;
  std::map<std::string, std::string> fields;
  std::string source_format;
  std::string date;         // of the entry checked
  std::string description;  // of that entry
  std::vector<PostedLine> lines;
  // The number of rows in the preview, which is also how many the first run imports and the second
  // recognises.
  int rows;
};

TEST_F(ImportApiTest, EachFormatImportsAndASecondRunFindsEveryRow) {
  // In each case the debit line comes first. A payment of 62.15 debits the category and credits
  // the bank account, while the rent of 800 debits the bank account. The bank's own line is
  // expected to be cleared, except for the mapped file, where both lines stay at 0. A workbook
  // reports "csv" as its source format.
  const std::vector<FormatCase> cases = {
      {"statement.ofx", {}, "ofx", "2024-03-05", "CORNER HARDWARE #12",
       {{"Uncategorized", 62.15, 0, 0}, {"Checking ...1234", 0, 62.15, 1}}, 2},
      {"bank.qif", {}, "qif", "2024-03-10", "Lawn Care Co",
       {{"Maintenance", 40, 0, 0}, {"Joint Checking", 0, 40, 1}}, 2},
      {"register.csv", {}, "csv", "2024-04-02", "Ace Plumbing",
       {{"Repairs", 150, 0, 0}, {"Joint Checking", 0, 150, 1}}, 2},
      {"paired.csv", {}, "csv", "2024-05-02", "Tenant Park",
       {{"Joint Checking", 800, 0, 1}, {"Rental Income", 0, 800, 0}}, 2},
      {"register.xlsx", {}, "csv", "2024-07-08", "Roof Pros",
       {{"Repairs", 310, 0, 0}, {"Joint Checking", 0, 310, 1}}, 1},
      {"bank.csv", {{"column_map", BANK_CSV_MAP.dump()}}, "mapped", "2024-06-04", "TENANT JONES",
       {{"Card Checking", 700, 0, 0}, {"Rental Income", 0, 700, 0}}, 3},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.fixture);
    Json preview = parsed(c.fixture, c.fields);
    EXPECT_EQ(preview["summary"]["source_format"], c.source_format);
    ASSERT_EQ(preview["rows"].size(), static_cast<std::size_t>(c.rows)) << preview.dump();

    // The rows go back just as the preview gave them, with a mapping built from the preview's own
    // proposals.
    Json outcome = execute(preview["rows"], proposed_mapping(preview));
    EXPECT_EQ(outcome["imported"], c.rows) << outcome.dump();
    EXPECT_EQ(outcome["errors"], Json::array());

    // Other entries may share the date, so the loop skips them by description; without this flag
    // it would also pass when the wanted entry is missing.
    bool found = false;
    for (const Json& entry : entries_on(c.date)) {
      if (entry["description"] != c.description) continue;
      found = true;
      // The count is asserted first, because the loop below indexes the entry's lines by position.
      ASSERT_EQ(entry["lines"].size(), c.lines.size()) << entry.dump();
      for (std::size_t i = 0; i < c.lines.size(); ++i) {
        const Json& line = entry["lines"][i];
        EXPECT_EQ(line["account_name"], c.lines[i].account) << entry.dump();
        EXPECT_EQ(line["debit"], c.lines[i].debit) << entry.dump();
        EXPECT_EQ(line["credit"], c.lines[i].credit) << entry.dump();
        EXPECT_EQ(line["cleared"], c.lines[i].cleared) << entry.dump();
      }
    }
    EXPECT_TRUE(found) << "no entry " << c.description << " on " << c.date;

    // The same file again: nothing is imported, every row is recognised.
    Json again = parsed(c.fixture, c.fields);
    outcome = execute(again["rows"], proposed_mapping(again));
    EXPECT_EQ(outcome["imported"], 0) << outcome.dump();
    // Rows from OFX are skipped outright as known duplicates. The other formats only yield
    // possible duplicates, which are handed back with a label each for the user to decide on.
    if (c.source_format == "ofx") {
      EXPECT_EQ(outcome["skipped_duplicates"], c.rows) << outcome.dump();
      // A label is the date, the description and the signed amount, with two spaces between them.
      EXPECT_EQ(outcome["duplicate_details"][0], "2024-03-05  CORNER HARDWARE #12  -62.15");
    } else {
      EXPECT_EQ(outcome["heuristic_duplicates"].size(), static_cast<std::size_t>(c.rows)) << outcome.dump();
      EXPECT_EQ(outcome["heuristic_labels"].size(), static_cast<std::size_t>(c.rows));
    }
  }
}

// Two accounts whose ids end alike keep labels, and so accounts, of their own.
TEST_F(ImportApiTest, AccountsWhoseMaskedIdsCollideGetLongerLabels) {
  // Builds one account's statement with a single debit of 1.00. The value tags are left unclosed,
  // as the SGML form of OFX allows.
  const auto statement = [](const std::string& id, const std::string& fitid) {
    return "<STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>" + id +
           "<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST><STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240305"
           "<TRNAMT>-1.00<FITID>" + fitid + "<NAME>Fee</STMTTRN></BANKTRANLIST></STMTRS></STMTTRNRS>";
  };
  const std::string file = "OFXHEADER:100\nDATA:OFXSGML\n\n<OFX><BANKMSGSRSV1>" + statement("99912345-EOP", "A1") +
                           statement("99911111-EOP", "B1") + statement("12345", "C1") + "</BANKMSGSRSV1></OFX>";
  const Reply reply = upload(*client, "two.ofx", file);
  ASSERT_EQ(reply.status, 200) << reply.body;
  const Json preview = reply.json();
  std::vector<std::string> splits;
  for (const Json& row : preview["rows"]) splits.push_back(row["split"]);
  // Labels normally show the last four characters of the id. The first two ids both end in "-EOP",
  // so each gets one more character, "5-EOP" and "1-EOP"; "12345" collides with neither and keeps
  // "2345".
  EXPECT_EQ(splits, (std::vector<std::string>{"Checking ...5-EOP", "Checking ...1-EOP", "Checking ...2345"}));
  // An OFX file needs no column layout, so both fields are present but null.
  EXPECT_EQ(preview["summary"]["mapping_name"], nullptr) << preview["summary"].dump();
  EXPECT_EQ(preview["summary"]["column_map"], nullptr);
}

// The layout used is named inside the summary (and beside it, for the screens).
TEST_F(ImportApiTest, TheSummaryNamesTheLayoutUsed) {
  Json layout = BANK_CSV_MAP;
  // With `save_as` the upload also stores the layout under this name.
  layout["save_as"] = "Summary layout";
  const Json preview = parsed("bank.csv", {{"column_map", layout.dump()}});
  EXPECT_EQ(preview["summary"]["mapping_name"], "Summary layout") << preview["summary"].dump();
  EXPECT_EQ(preview["summary"]["column_map"], preview["column_map"]);
  EXPECT_FALSE(preview["summary"]["column_map"].is_null());
  // Removes the layout again, because the layout test below expects to find only the one it saved
  // itself.
  for (const Json& saved : client->get("/api/import/csv-mappings").json()) {
    if (saved["name"] == "Summary layout") client->del("/api/import/csv-mappings/" + std::to_string(saved["id"].get<int>()));
  }
}

TEST_F(ImportApiTest, ConfirmedPossibleDuplicatesImportWithoutFingerprint) {
  const Json map = {{"date", "When"}, {"description", "What"}, {"amount", "Sum"}, {"date_format", "ymd"},
                    {"bank_label", "Dup Checking"}};
  const std::string csv = "When,What,Sum\n2023-02-01,Twice Shop,-9.99\n2023-02-01,Twice Shop,-9.99\n";
  // Uploads the same file anew on each call, so each preview reflects what has been imported by
  // then.
  const auto preview = [&] { return upload(*client, "dup.csv", csv, {{"column_map", map.dump()}}).json(); };
  Json first = preview();
  EXPECT_EQ(execute(first["rows"], proposed_mapping(first))["imported"], 2) << "two identical rows are two movements";

  Json second = preview();
  // Both rows now have twins in the books, so they are held back and returned instead of posted.
  Json review = execute(second["rows"], proposed_mapping(second));
  ASSERT_EQ(review["heuristic_duplicates"].size(), 2u) << review.dump();
  EXPECT_EQ(review["heuristic_labels"][0], "2023-02-01  Twice Shop  -9.99");
  EXPECT_TRUE(review["heuristic_duplicates"][0]["_approved_fp"].is_string());

  // The returned rows are sent again unchanged, `_approved_fp` included, and this time they are
  // imported despite their twins.
  Json confirmed = execute(review["heuristic_duplicates"], proposed_mapping(second));
  EXPECT_EQ(confirmed["imported"], 2) << confirmed.dump();
  // Two from the first run and two confirmed ones.
  EXPECT_EQ(entries_on("2023-02-01").size(), 4u);
}

TEST_F(ImportApiTest, ColumnLayoutIsSavedFoundRenamedAndDeleted) {
  // The stray spaces around the header names must be gone from the `headers` of the answer and
  // from the key the layout is stored under.
  const std::string csv = "Booked , Payee,Value\n2022-08-01,Layout Cafe,-4.50\n";
  Reply reply = upload(*client, "layout.csv", csv);
  ASSERT_EQ(reply.status, 200) << reply.body;
  Json asked = reply.json();
  // No saved layout fits this header, so the server asks for one and sends the headers and sample
  // rows to choose from.
  EXPECT_EQ(asked["needs_mapping"], true);
  EXPECT_EQ(asked["headers"], Json({"Booked", "Payee", "Value"}));
  EXPECT_EQ(asked["sample"], Json::array({Json({"2022-08-01", "Layout Cafe", "-4.50"})}));
  EXPECT_TRUE(asked["saved"].is_null());
  // Only these two types are offered as the account a bank file can belong to.
  for (const Json& a : asked["accounts"]) EXPECT_TRUE(a["type"] == "asset" || a["type"] == "liability") << a.dump();

  const std::int64_t checking = account_id("Checking Account");
  // This layout names the file's own account by id instead of by `bank_label`; the rows then carry
  // the general label "Account in this file", which is suggested as that account.
  const Json map = {{"date", "Booked"}, {"description", "Payee"}, {"amount", "Value"}, {"date_format", "ymd"},
                    {"account_id", checking}, {"save_as", "Cafe bank"}};
  Json preview = upload(*client, "layout.csv", csv, {{"column_map", map.dump()}}).json();
  EXPECT_EQ(preview["mapping_name"], "Cafe bank");
  // Parsing an upload can write to the books too, by saving a layout, and that change must reach
  // the disk with the same request.
  EXPECT_TRUE(snapshot_current()) << "the saved layout is in the encrypted file too";
  EXPECT_EQ(preview["suggestions"]["Account in this file"]["matched_id"], checking)
      << "the layout's account takes the file's own account";

  Json layouts = client->get("/api/import/csv-mappings").json();
  ASSERT_EQ(layouts.size(), 1u) << layouts.dump();
  EXPECT_EQ(layouts[0]["name"], "Cafe bank");
  // The key is the header trimmed, put in lower case and joined with "|", so a layout is found by
  // the columns of a file and not by its name.
  EXPECT_EQ(layouts[0]["header_key"], "booked|payee|value");
  const std::string path = "/api/import/csv-mappings/" + std::to_string(layouts[0]["id"].get<std::int64_t>());

  // The same header finds the layout without asking; columns=1 asks anyway.
  preview = upload(*client, "other-name.csv", csv).json();
  EXPECT_EQ(preview["mapping_name"], "Cafe bank") << preview.dump();
  EXPECT_EQ(preview["rows"].size(), 1u);
  // `save_as` belongs to the one upload that saves the layout and is not kept in the stored map.
  EXPECT_FALSE(preview["column_map"].contains("save_as"));
  asked = upload(*client, "layout.csv", csv, {{"columns", "1"}}).json();
  EXPECT_EQ(asked["needs_mapping"], true);
  EXPECT_EQ(asked["saved"]["name"], "Cafe bank");
  EXPECT_EQ(asked["saved"]["map"]["account_id"], checking);

  // The name is trimmed before it is checked, so two spaces count as no name; the rename below
  // loses its outer spaces in the same way.
  expect_error(client->put(path, {{"name", "  "}}), 400, "A name is required.", "blank name");
  expect_error(client->put("/api/import/csv-mappings/999999", {{"name", "x"}}), 404, "Saved layout not found.",
               "missing layout");
  EXPECT_EQ(client->put(path, {{"name", " Renamed bank "}}).json(), Json({{"success", true}}));
  EXPECT_EQ(client->get("/api/import/csv-mappings").json()[0]["name"], "Renamed bank");

  EXPECT_EQ(client->del(path).json(), Json({{"success", true}}));
  EXPECT_EQ(client->get("/api/import/csv-mappings").json(), Json::array());
  // With the layout deleted, the same header leads back to the question.
  EXPECT_EQ(upload(*client, "layout.csv", csv).json()["needs_mapping"], true);
}

TEST_F(ImportApiTest, ParseRefusesWithTheReason) {
  const std::string investment = "!Type:Invst\nD1/2/2024\nNBuy\nT100\n^\n";
  const std::string no_amounts = "Day,Text,Money\n2024-01-01,Thing,\n2024-01-02,Other,abc\n";
  const Json no_amounts_map = {{"date", "Day"}, {"description", "Text"}, {"amount", "Money"}, {"date_format", "ymd"}};
  struct Case {
    std::string what, filename, content;
    std::map<std::string, std::string> fields;
    int status;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"no file", "", "", {{"date_format", "auto"}}, 400, "No file uploaded"},
      {"bad column map", "a.csv", "x,y\n1,2\n", {{"column_map", "[1]"}}, 400, "Invalid column map."},
      {"column map not JSON", "a.csv", "x,y\n1,2\n", {{"column_map", "{oops"}}, 400, "Invalid column map."},
      {"investment QIF", "inv.qif", investment, {}, 400,
       "This looks like an investment QIF (!Type:Invst), which is not supported. Only bank, credit-card, and cash "
       "account types can be imported."},
      {"empty QIF", "empty.qif", "!Type:Bank\n", {}, 400,
       "No transactions found in the QIF file. Only bank, credit-card, and cash account types are imported "
       "(investment QIF is not supported)."},
      {"OFX without statements", "empty.ofx", "<OFX><BANKTRANLIST></BANKTRANLIST></OFX>", {}, 400,
       "No transactions found in the OFX/QFX/QBO file. Make sure it is a bank or credit-card statement download "
       "containing transaction (STMTTRN) records."},
      {"mapped rows all bad", "bad.csv", no_amounts, {{"column_map", no_amounts_map.dump()}}, 400,
       "No rows could be read with these columns. line 2: blank amount; line 3: unreadable amount 'abc'"},
      {"missing column", "bad.csv", no_amounts, {{"column_map", Json({{"date", "Nope"}}).dump()}}, 400,
       "The file has no column named \"Nope\". Its columns are: \"Day\", \"Text\", \"Money\"."},
      {"not a workbook", "sheet.xlsx", "plain text", {}, 400, ""},
  };
  // Lists the import's files in the system's temporary folder. Comparing the sets before and after
  // keeps leftovers of earlier runs from failing the test.
  const auto temporary_files = [] {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path())) {
      if (entry.path().filename().string().rfind("quilby-import-", 0) == 0) names.insert(entry.path().string());
    }
    return names;
  };
  const std::set<std::string> before = temporary_files();
  for (const Case& c : cases) {
    const Reply reply = upload(*client, c.filename, c.content, c.fields);
    EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.body;
    // An empty expected error means that only the status is checked, as for the broken workbook.
    if (!c.error.empty()) {
      EXPECT_EQ(reply.json().value("error", ""), c.error) << c.what;
    }
  }
  EXPECT_EQ(temporary_files(), before) << "every upload's temporary file is gone";

  // The content alone is one byte over the limit, before the form around it is counted.
  expect_error(upload(*client, "big.csv", std::string(MAX_BODY_BYTES + 1, 'x')), 413, TOO_LARGE_MESSAGE,
               "an upload over the body limit");
}

TEST_F(ImportApiTest, TheUploadIsReadWithoutTheDatabaseLock) {
  // Many lines but no transaction record, so the parser has to read to the end and the request
  // finishes with a refusal.
  std::string ofx = "<OFX><BANKTRANLIST>";
  for (int i = 0; i < 20000; ++i) ofx += "<MEMO>not a statement line " + std::to_string(i) + "\n";
  ofx += "</BANKTRANLIST></OFX>";
  // Held by the test while the server handles the upload: a handler that waited for the lock could
  // not answer. The guard lets go at the end of the test body, before TearDown sends its own
  // request.
  std::lock_guard held(DB_LOCK());
  expect_error(upload(*client, "large.ofx", ofx), 400,
               "No transactions found in the OFX/QFX/QBO file. Make sure it is a bank or credit-card statement "
               "download containing transaction (STMTTRN) records.",
               "read to the end while another request holds the lock");
}

TEST_F(ImportApiTest, ExecuteRowsFailOneByOne) {
  // Puts the first row, dated 2021-06-01, into a closed period.
  client->post("/api/book-close", {{"closed_through", "2021-12-31"}});
  // Only the third row can be posted; its date without dashes is accepted. The others fail in turn
  // on the closed period, month 13, a type that is not imported, an account without a mapping and
  // an amount over the limit.
  const Json rows = Json::array({
      {{"type", "Check"}, {"date", "2021-06-01"}, {"name", "Closed Period Shop"}, {"account", "Repairs:Plumbing"},
       {"split", "Checking Account"}, {"amount", 10}},
      {{"type", "Check"}, {"date", "2022-13-01"}, {"name", "Bad Date"}, {"account", "Repairs:Plumbing"},
       {"split", "Checking Account"}, {"amount", 10}},
      {{"type", "Check"}, {"date", "20220302"}, {"name", "Joe's Hardware"}, {"account", "Repairs:Plumbing"},
       {"split", "Checking Account"}, {"amount", 25.5}, {"cleared", false}},
      {{"type", "Transfer"}, {"date", "2022-03-02"}, {"name", "Other type"}, {"account", "Repairs:Plumbing"},
       {"split", "Checking Account"}, {"amount", 1}},
      {{"type", "Deposit"}, {"date", "2022-03-03"}, {"name", "No such category"}, {"account", "Unmapped"},
       {"split", "Checking Account"}, {"amount", 1}},
      {{"type", "Deposit"}, {"date", "2022-03-04"}, {"name", "Beyond the bound"}, {"account", "Repairs:Plumbing"},
       {"split", "Checking Account"}, {"amount", "1000000000000.00"}},
  });
  // "Repairs:Plumbing" is a path: the part after the colon is created as a child of the part
  // before it. "::" holds no name at all, so it fails, but without stopping the other accounts or
  // the rows.
  const Json mapping = {{"Repairs:Plumbing", {{"create", true}, {"acct_type", "expense"}}},
                        {"Checking Account", {{"account_id", account_id("Checking Account")}}},
                        {"::", {{"create", true}}}};
  Json outcome = execute(rows, mapping);
  EXPECT_EQ(outcome["imported"], 1) << outcome.dump();
  // Five rows are skipped but only three of them leave an error; the unknown type and the unmapped
  // account are merely counted. The failed account comes first in the list, then the rows in their
  // order.
  EXPECT_EQ(outcome["skipped"], 5);
  EXPECT_EQ(outcome["errors"],
            Json::array({"Could not create account for \"::\"",
                         "Row 2021-06-01 Closed Period Shop: The books are closed through 2021-12-31, so this entry "
                         "cannot be added, changed or deleted. If it really has to change, move the closing date "
                         "back in Company & Segments first — and remember the return you filed was based on the "
                         "figures as they are now.",
                         "Row skipped — invalid date '2022-13-01'",
                         "Row 2022-03-04 Beyond the bound: Amounts are limited to 999,999,999,999.99 (got "
                         "'1000000000000.00')."}));

  const std::int64_t plumbing = account_id("Plumbing");
  // A 0 would mean the account was not created, and the comparisons below would say nothing
  // useful.
  ASSERT_NE(plumbing, 0);
  for (const Json& a : client->get("/api/accounts").json()) {
    if (a["name"] == "Plumbing") {
      EXPECT_EQ(a["parent_id"], account_id("Repairs")) << "Plumbing is created under Repairs";
      EXPECT_EQ(a["type"], "expense");
    }
  }
  Json posted = entries_on("2022-03-02");
  // The Transfer row has the same date, so a count of one also shows that it posted nothing.
  ASSERT_EQ(posted.size(), 1u) << posted.dump();
  EXPECT_EQ(posted[0]["lines"][0]["account_id"], plumbing);
  EXPECT_EQ(posted[0]["lines"][1]["cleared"], 0) << "a row not bank-posted leaves the bank line uncleared";
  bool payee_found = false;
  for (const Json& p : client->get("/api/payees").json()) {
    if (p["name"] == "Joe's Hardware") {
      payee_found = true;
      // Importing a row teaches the payee its category, which becomes the payee's default account.
      EXPECT_EQ(p["default_account_id"], plumbing);
    }
  }
  EXPECT_TRUE(payee_found);

  // The rows must be an array and the mapping an object: one body lacks both, and the other two
  // get one of them wrong.
  const std::vector<std::pair<Json, std::string>> invalid = {
      {Json::object(), "Invalid import request (rows/mapping missing)."},
      {{{"rows", Json::object()}, {"mapping", Json::object()}}, "Invalid import request (rows/mapping missing)."},
      {{{"rows", Json::array()}, {"mapping", Json::array()}}, "Invalid import request (rows/mapping missing)."},
  };
  for (const auto& [body, error] : invalid) expect_error(client->post("/api/import/execute", body), 400, error, body.dump());
}

// Rows are written in groups; a row that fails inside a group (the closed
// period) is undone alone, the rest of its group and of the file stand.
TEST_F(ImportApiTest, ALargeImportFailsOnlyItsBadRows) {
  client->post("/api/book-close", {{"closed_through", "2022-12-31"}});
  constexpr int count = 150;
  const std::set<int> closed = {70, 140};  // in a full group and in the last, short one
  Json rows = Json::array();
  for (int i = 0; i < count; ++i) {
    // Days run from 10 to 27, valid in each month, and the month moves on after 18 rows, up to 09
    // for row 149. So no two open rows share a date. Row 70 falls on 2022-06-26 and row 140 on
    // 2022-06-24, both in the closed period.
    const std::string day = std::to_string(10 + i % 18);
    rows.push_back({{"type", i % 3 ? "Check" : "Deposit"},
                    {"date", closed.contains(i) ? "2022-06-" + day : "2023-0" + std::to_string(1 + i / 18) + "-" + day},
                    {"name", "Bulk Shop " + std::to_string(i)},
                    {"account", "Bulk Supplies"},
                    {"split", "Checking Account"},
                    {"amount", i + 1}});
  }
  const Json mapping = {{"Bulk Supplies", {{"create", true}, {"acct_type", "expense"}}},
                        {"Checking Account", {{"account_id", account_id("Checking Account")}}}};
  Json outcome = execute(rows, mapping);
  EXPECT_EQ(outcome["imported"], count - 2) << outcome.dump();
  EXPECT_EQ(outcome["skipped"], 2);
  ASSERT_EQ(outcome["errors"].size(), 2u) << outcome.dump();
  for (std::size_t k = 0; k < 2; ++k) {
    // The set is sorted, so its k-th number belongs to the k-th error: row 70 first, then row 140.
    const int i = *std::next(closed.begin(), static_cast<std::ptrdiff_t>(k));
    EXPECT_EQ(outcome["errors"][k].get<std::string>().rfind("Row " + rows[i]["date"].get<std::string>() +
                                                              " Bulk Shop " + std::to_string(i) + ": The books are closed through 2022-12-31", 0),
              0u)
        << outcome["errors"][k];
  }

  // Every entry carries its own row's lines.
  const std::int64_t supplies = account_id("Bulk Supplies");
  int seen = 0;
  for (const Json& entry : client->get("/api/transactions?limit=1000&start=2023-01-01&end=2023-12-31").json()) {
    const std::string name = entry["description"];
    // The range covers the whole year, in which other tests post entries as well.
    if (!name.starts_with("Bulk Shop ")) continue;
    ++seen;
    // The prefix is 10 characters long; what follows is the row number, from which the expected
    // amount and type are worked out.
    const int i = std::stoi(name.substr(10));
    const bool check = i % 3 != 0;
    ASSERT_EQ(entry["lines"].size(), 2u) << entry.dump();
    // A check debits the category on the first line, a deposit credits it on the second. Row 4 is
    // a check: supplies debit 5, checking credit 5. Row 3 is a deposit: checking debit 4, supplies
    // credit 4.
    const Json& category = entry["lines"][check ? 0 : 1];
    EXPECT_EQ(category["account_id"], supplies) << entry.dump();
    EXPECT_EQ(category[check ? "debit" : "credit"], i + 1) << entry.dump();
    EXPECT_EQ(entry["lines"][check ? 1 : 0][check ? "credit" : "debit"], i + 1) << entry.dump();
  }
  // The loop checks only the entries it meets, so this count is what shows that none is missing.
  EXPECT_EQ(seen, count - 2);
  int learned = 0;
  for (const Json& p : client->get("/api/payees").json()) {
    if (p["name"].get<std::string>().starts_with("Bulk Shop ")) learned += p["default_account_id"] == supplies;
  }
  // The payees of the two failed rows have learned nothing.
  EXPECT_EQ(learned, count - 2);

  // Sent again, every imported row is recognised; only the first 100 come back for review.
  outcome = execute(rows, mapping);
  EXPECT_EQ(outcome["imported"], 0) << outcome.dump();
  EXPECT_EQ(outcome["heuristic_duplicates"].size(), 100u);
  EXPECT_EQ(outcome["heuristic_labels"][0], "2023-01-10  Bulk Shop 0  +1.00");
  // The two closed rows were never posted, so they are no duplicates and fail again for the same
  // reason.
  EXPECT_EQ(outcome["errors"].size(), 2u);
}

TEST_F(ImportApiTest, AFailedSafetyBackupImportsNothing) {
  const Json rows = Json::array({{{"type", "Deposit"}, {"date", "2020-01-09"}, {"name", "Never Posted"},
                                  {"account", "Other Income"}, {"split", "Checking Account"}, {"amount", 5}}});
  const Json mapping = {{"Other Income", {{"account_id", account_id("Other Income")}}},
                        {"Checking Account", {{"account_id", account_id("Checking Account")}}}};
  const fs::path folder = backup_dir(working_db_path());
  const fs::path aside = folder.string() + ".aside";
  // With the folder moved away and a plain file under its name, no backup can be written there.
  fs::rename(folder, aside);
  std::ofstream(folder) << "a file where the backup folder belongs";
  const Reply reply = client->post("/api/import/execute", {{"rows", rows}, {"mapping", mapping}});
  // Put back before anything is checked, since the rest of this test and later ones need the
  // folder. The file has to go first, because a directory cannot be renamed onto it.
  fs::remove(folder);
  fs::rename(aside, folder);
  expect_error(reply, 500, "Import aborted: the pre-import safety backup could not be created. Nothing was imported.",
               "backup folder unusable");
  // The backup comes before the first write, so its failure leaves no entry behind.
  EXPECT_EQ(entries_on("2020-01-09"), Json::array());

  const std::size_t copies = client->get("/api/backups").json().size();
  EXPECT_EQ(execute(rows, mapping)["imported"], 1);
  const Json backups = client->get("/api/backups").json();
  // Old backups are dropped beyond BACKUP_KEEP, so the list grows by one only while it is below
  // that number.
  EXPECT_EQ(backups.size(), std::min<std::size_t>(copies + 1, BACKUP_KEEP));
  // The list starts with the newest, the one just made.
  EXPECT_EQ(backups[0]["label"], "Before an import");
}

// Books already on disk as they are are not written again before the import:
// the one snapshot is the request's own, after it.
TEST_F(ImportApiTest, UnchangedBooksAreWrittenOnceByTheImport) {
  const Json rows = Json::array({{{"type", "Deposit"}, {"date", "2020-01-11"}, {"name", "Written Once"},
                                  {"account", "Other Income"}, {"split", "Checking Account"}, {"amount", 7}}});
  const Json mapping = {{"Other Income", {{"account_id", account_id("Other Income")}}},
                        {"Checking Account", {{"account_id", account_id("Checking Account")}}}};
  // The starting point the test depends on: with unsaved changes in the books, a write before the
  // import would be legitimate and the count below would be off.
  ASSERT_TRUE(snapshot_current());
  std::string text;
  {
    // Lives only for this block, so the text holds the log of this one request and not of the
    // calls around it.
    const LogLines log;
    EXPECT_EQ(execute(rows, mapping)["imported"], 1);
    text = log.text();
  }
  std::size_t persisted = 0;
  // Counts the log lines that report a write by searching on from just behind each hit.
  for (std::size_t at = text.find("Persisted '"); at != std::string::npos; at = text.find("Persisted '", at + 1)) {
    ++persisted;
  }
  EXPECT_EQ(persisted, 1u) << text;
  // The single write came after the rows were posted, so the file on disk includes them.
  EXPECT_TRUE(snapshot_current());
}

}  // namespace
}  // namespace quilby::test
