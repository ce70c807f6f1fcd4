/*
 * Tests what a printed check shows and how the year's cash movements are explained. The CheckWords
 * tests run plain text functions over tables of cases. The CheckBooks tests write ledger entries
 * through entry() into a fresh in-memory book seeded by init_db, then read them back as Json
 * through check() or cash_diagnostics. Amounts go in as whole cents and come out as decimal
 * currency units, so 123456 is expected as 1234.56.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <string>
#include <utility>

#include "books/schema.h"
#include "reports/cash_diagnostics.h"
#include "reports/check_print.h"
#include "reports/check_words.h"

namespace quilby {
namespace {

TEST(CheckWords, WholeNumbers) {
  // Groups of three digits that are zero are left out, as in three billion twenty-one, and no
  // "and" is inserted. The last case is the largest unsigned 64-bit value, so the scale words must
  // reach quintillion.
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "zero"},
      {15, "fifteen"},
      {40, "forty"},
      {99, "ninety-nine"},
      {100, "one hundred"},
      {307, "three hundred seven"},
      {1'005, "one thousand five"},
      {1'002'005, "one million two thousand five"},
      {2'000'000, "two million"},
      {999'999'999, "nine hundred ninety-nine million nine hundred ninety-nine thousand nine hundred ninety-nine"},
      // the largest amount the books take has billions
      {999'999'999'999, "nine hundred ninety-nine billion nine hundred ninety-nine million nine hundred ninety-nine "
                        "thousand nine hundred ninety-nine"},
      {3'000'000'021, "three billion twenty-one"},
      {18'446'744'073'709'551'615ULL,
       "eighteen quintillion four hundred forty-six quadrillion seven hundred forty-four trillion seventy-three "
       "billion seven hundred nine million five hundred fifty-one thousand six hundred fifteen"},
  };
  for (const auto& [n, words] : cases) EXPECT_EQ(int_to_words(n), words) << n;
}

TEST(CheckWords, LegalLine) {
  // The sign is dropped and the cents keep two digits, so 7 gives 07/100. The last case lies one
  // cent beyond MAX_AMOUNT_CENTS: the limit is not enforced here, and the words simply go on to
  // one trillion.
  const std::pair<Cents, const char*> cases[] = {
      {-123'456, "One thousand two hundred thirty-four and 56/100"},
      {123'456, "One thousand two hundred thirty-four and 56/100"},
      {7, "Zero and 07/100"},
      {0, "Zero and 00/100"},
      {25'000, "Two hundred fifty and 00/100"},
      {MAX_AMOUNT_CENTS, "Nine hundred ninety-nine billion nine hundred ninety-nine million nine hundred ninety-nine "
                         "thousand nine hundred ninety-nine and 99/100"},
      {-MAX_AMOUNT_CENTS - 1, "One trillion and 00/100"},
  };
  for (const auto& [cents, words] : cases) EXPECT_EQ(amount_to_words(cents), words) << cents;
}

TEST(CheckWords, PayeeSplit) {
  struct Case {
    const char* description;
    const char* payee;
    const char* detail;
  };
  // Separators are tried in order: em dash, en dash, then a hyphen with a space on each side. The
  // first one found with text before it splits the description, and both parts are trimmed. In the
  // first case the em dash wins, so the later hyphen stays in the detail.
  const Case cases[] = {
      {"  Acme Roofing \u2014 March repairs - north side ", "Acme Roofing", "March repairs - north side"},
      {"Acme \u2013 gutters", "Acme", "gutters"},
      {"Acme - gutters - east", "Acme", "gutters - east"},
      {"Smith-Jones Roofing", "Smith-Jones Roofing", ""},
      {"\u2014 rent \u2013 May", "\u2014 rent", "May"},  // nothing before the em dash: the en dash splits
      {"\u2014 rent", "\u2014 rent", ""},          // and when nothing else does, it stays whole
      {"Water -", "Water -", ""},                  // a hyphen needs a space on each side
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(split_payee(c.description), (std::pair<std::string, std::string>{c.payee, c.detail})) << c.description;
  }
}

// The accounts init_db seeds: 1000 checking, 2000 payables, 3000 equity, 4000 sales,
// 6000-range expenses.
class CheckBooks : public ::testing::Test {
 protected:
  void SetUp() override { init_db(db); }

  std::string id(const std::string& code) {
    SQLite::Statement query(db, "SELECT id FROM accounts WHERE code = ?");
    query.bind(1, code);
    EXPECT_TRUE(query.executeStep()) << code;
    return query.getColumn(0).getString();
  }

  struct Line {
    const char* code;
    Cents debit, credit;
  };

  // Inserts the rows by plain SQL and returns the entry's id. Nothing here checks that debits
  // equal credits, so callers must pass balanced lines.
  std::int64_t entry(const std::string& date, const std::string& description, std::initializer_list<Line> lines,
                     const std::string& batch = "", const std::string& notes = "", const std::string& reference = "") {
    SQLite::Statement insert(db, "INSERT INTO transactions (date, description, reference, notes, batch_id) VALUES (?, ?, ?, ?, ?)");
    insert.bind(1, date);
    insert.bind(2, description);
    insert.bind(3, reference);
    insert.bind(4, notes);
    // Binding without a value stores NULL. An entry without a batch must not store an empty
    // string, or unbatched entries would share one batch value.
    if (batch.empty()) insert.bind(5);
    else insert.bind(5, batch);
    insert.exec();
    // The id must be read before the lines are inserted, since each insert replaces the last row
    // id.
    const std::int64_t txn = db.getLastInsertRowid();
    for (const Line& l : lines) {
      db.exec("INSERT INTO transaction_lines (transaction_id, account_id, debit, credit) VALUES (" + std::to_string(txn) +
              ", " + id(l.code) + ", " + std::to_string(l.debit) + ", " + std::to_string(l.credit) + ")");
    }
    return txn;
  }

  // ASSERT macros need a function returning void, so a missing check is recorded with EXPECT and
  // an empty object is returned.
  Json check(std::int64_t txn) {
    const std::optional<Json> values = check_values(db, txn);
    EXPECT_TRUE(values.has_value()) << txn;
    return values.value_or(Json::object());
  }

  static Json category_lines(const Json& check) {
    // Starting from an explicit array makes a check without categories give an empty array and not
    // null.
    Json lines = Json::array();
    for (const Json& l : check["category_lines"]) lines.push_back({l["name"], l["amount"]});
    return lines;
  }

  SQLite::Database db{":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE};
};

TEST_F(CheckBooks, OneEntryPrintsItsBankMovementPayeeMemoAndCategories) {
  // The bank line is a credit of 123456, a movement of -1234.56, but the check shows it as a
  // positive amount.
  const std::int64_t txn = entry("2026-03-05", "Acme Roofing \u2014 March repairs",
                                 {{"6070", 120'000, 0}, {"6020", 3'456, 0}, {"1000", 0, 123'456}}, "", "", "1042");
  const Json values = check(txn);
  EXPECT_EQ(values["date"], "03/05/2026");
  EXPECT_EQ(values["payee"], "Acme Roofing");
  EXPECT_EQ(values["memo"], "March repairs");  // no notes: the detail
  EXPECT_EQ(values["check_num"], "1042");
  EXPECT_EQ(values["amount"], 1234.56);
  EXPECT_EQ(values["amount_words"], "One thousand two hundred thirty-four and 56/100");
  EXPECT_EQ(values["amount_text"], "1,234.56");
  EXPECT_EQ(values["category_lines"].size(), 2u);

  // Notes take precedence over the detail from the description once they are filled in, and
  // surrounding spaces are trimmed.
  db.exec("UPDATE transactions SET notes = '  Roof, north side  ' WHERE id = " + std::to_string(txn));
  EXPECT_EQ(check(txn)["memo"], "Roof, north side");
  EXPECT_FALSE(check_values(db, txn + 100).has_value());
}

TEST_F(CheckBooks, ABatchPrintsOneCheckForAllItsEntries) {
  const std::int64_t first = entry("2026-04-01", "Handy Co \u2014 hinges", {{"6070", 4'000, 0}, {"1000", 0, 4'000}}, "b-7");
  entry("2026-04-01", "Handy Co \u2014 paint", {{"6020", 6'050, 0}, {"1000", 0, 6'050}}, "b-7");
  // Same date but no batch, so its 999.00 must stay off the check; the batch alone gives 40.00 +
  // 60.50 = 100.50.
  entry("2026-04-01", "Someone else", {{"6020", 99'900, 0}, {"1000", 0, 99'900}});
  const Json values = check(first);
  EXPECT_EQ(values["amount"], 100.50);
  EXPECT_EQ(values["payee"], "Handy Co");
  EXPECT_EQ(values["memo"], "hinges");
  const Json lines = category_lines(values);
  ASSERT_EQ(lines.size(), 2u) << lines.dump();
  EXPECT_EQ(lines[0][1], 40.0);
  EXPECT_EQ(lines[1][1], 60.50);
}

// In the bill payment, 2000 is debited and 1000 credited with 45000, so the balance-sheet lines
// net to zero and the amount falls back to the sum of debits, 450.00. Neither line is income or
// expense, so no category is listed.
TEST_F(CheckBooks, WithoutABankMovementTheCheckIsTheSumOfDebits) {
  // a bill payment: payables down, bank down, nothing on the balance sheet nets
  const Json paid = check(entry("2026-05-02", "Insurer", {{"2000", 45'000, 0}, {"1000", 0, 45'000}}));
  EXPECT_EQ(paid["amount"], 450.0);
  EXPECT_EQ(paid["amount_words"], "Four hundred fifty and 00/100");
  EXPECT_TRUE(paid["category_lines"].empty());
  // no balance-sheet line at all
  const Json moved = check(entry("2026-05-03", "Reclass", {{"6020", 7'500, 0}, {"4000", 0, 7'500}}));
  EXPECT_EQ(moved["amount"], 75.0);
  // Both sides are listed with positive amounts, yet the check is for 75.00 and not 150.00,
  // because only debits are summed.
  EXPECT_EQ(category_lines(moved), Json::parse(R"([["Insurance", 75.0], ["Sales Revenue", 75.0]])")) << moved.dump();
}

TEST_F(CheckBooks, ADateThatIsNoIsoDateShowsAsStored) {
  EXPECT_EQ(check(entry("5 March 2026", "Cash", {{"6020", 100, 0}, {"1000", 0, 100}}))["date"], "5 March 2026");
}

TEST_F(CheckBooks, DiagnosticsExplainEveryMovementByItsOtherSide) {
  entry("2025-12-31", "Last year", {{"1000", 50'000, 0}, {"3000", 0, 50'000}});
  entry("2026-02-01", "Rent", {{"1000", 10'000, 0}, {"4000", 0, 10'000}});
  entry("2026-02-02", "Repair", {{"6070", 4'000, 0}, {"1000", 0, 4'000}});
  // Dated after the report date used below, so it must affect neither the balance nor the count.
  entry("2026-12-31", "Tomorrow", {{"1000", 70'000, 0}, {"4000", 0, 70'000}});
  Json values = cash_diagnostics(db, "2026-06-30").value();
  EXPECT_EQ(values["period_start"], "2026-01-01");
  // The opening balance is what 1000 held before January 1, 500.00. Adding 100.00 of rent and
  // taking off the 40.00 repair gives 560.00, a change of 60.00.
  EXPECT_EQ(values["opening_bank"], 500.0);
  EXPECT_EQ(values["current_bank"], 560.0);
  EXPECT_EQ(values["ytd_change"], 60.0);
  EXPECT_EQ(values["identity_residual"], 0.0);
  EXPECT_EQ(values["total_bank_txns"], 2);
  // This reference points into values and is no longer valid once values is assigned again below,
  // which is why the last check indexes values afresh.
  const Json& types = values["ordered_types"];
  ASSERT_EQ(types.size(), 2u) << types.dump();
  EXPECT_EQ(types[0][0], "income");
  EXPECT_EQ(types[0][1]["inflow"], 100.0);
  EXPECT_EQ(types[0][1]["net"], 100.0);
  EXPECT_EQ(types[0][1]["label"], "Income (revenue)");
  EXPECT_EQ(types[1][0], "expense");
  EXPECT_EQ(types[1][1]["outflow"], 40.0);
  EXPECT_EQ(types[1][1]["net"], -40.0);
  EXPECT_EQ(types[1][1]["count"], 1);
  EXPECT_EQ(types[1][1]["accounts"][0][0], "6070 - Meals & Entertainment") << types.dump();
  EXPECT_EQ(values["top_txns"][0]["description"], "Rent");

  // a receipt that nets a fee: the bank takes 95.00 of the 100.00 earned
  entry("2026-03-01", "Card sale", {{"1000", 9'500, 0}, {"6300", 500, 0}, {"4000", 0, 10'000}});
  values = cash_diagnostics(db, "2026-06-30").value();
  // The bank change is now 60.00 + 95.00 = 155.00, while the other sides explain 200.00 of income
  // less 40.00 of expense, 160.00. The 5.00 fee is a debit like the bank line and is not counted
  // as its other side, which leaves -5.00.
  EXPECT_EQ(values["identity_residual"], -5.0);
  EXPECT_EQ(values["ordered_types"][0][1]["inflow"], 200.0);
}

TEST_F(CheckBooks, DiagnosticsShowTheTwentyLargestNewestFirstOnTies) {
  for (int day = 1; day <= 25; ++day) {
    // Days are padded to two digits so that the dates sort correctly as text.
    const std::string date = "2026-01-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
    entry(date, "Day " + std::to_string(day), {{"6020", day == 3 ? 90'000 : 1'000, 0}, {"1000", 0, day == 3 ? 90'000 : 1'000}});
  }
  const Json values = cash_diagnostics(db, "2026-06-30").value();
  EXPECT_EQ(values["total_bank_txns"], 25);
  const Json& top = values["top_txns"];
  ASSERT_EQ(top.size(), 20u);
  // Ranking goes by size regardless of sign, so -900.00 comes first. The other 24 tie at -10.00
  // and run from the newest back: places 1 to 19 hold days 25 to 7, and the remaining five days
  // are cut although the total still counts 25.
  EXPECT_EQ(top[0]["description"], "Day 3");
  EXPECT_EQ(top[0]["bank_delta"], -900.0);
  EXPECT_EQ(top[1]["description"], "Day 25");
  EXPECT_EQ(top[19]["description"], "Day 7");
  EXPECT_EQ(top[0]["offsets"][0]["code"], "6020");
}

TEST_F(CheckBooks, DiagnosticsNeedAnActiveAccount1000) {
  // The account's row still exists; being inactive is enough to give no result.
  db.exec("UPDATE accounts SET is_active = 0 WHERE code = '1000'");
  EXPECT_FALSE(cash_diagnostics(db, "2026-06-30").has_value());
}

}  // namespace
}  // namespace quilby
