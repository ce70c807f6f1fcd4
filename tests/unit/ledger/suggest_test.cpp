/*
 * Checks how the text of a transaction is matched against past entries to propose an account and a
 * property tag. The tests climb three levels: match_score on a pair of texts, suggest on
 * handwritten history rows, and suggest_from_db on entries posted to a test database. suggest
 * needs its rows newest first, since recency settles its ties, and the database tests hold
 * history_rows to that order.
 */
#include "io/suggest.h"

#include <sstream>

#include "payees_fixture.h"

namespace quilby {
namespace {

using testing_support::BooksTest;

// same() compares these strings instead of the structs, so a field left out here would silently
// drop out of the comparisons as well as out of the failure messages.
std::string describe(const std::optional<Suggestion>& s) {
  if (!s) return "none";
  std::ostringstream out;
  out << "{account " << s->account_id << ", tag '" << s->property_tag << "', score " << s->score << ", matches "
      << s->matches << "}";
  return out.str();
}

struct ScoreCase {
  std::string text;
  std::string description;
  int score;
};

// In these cases 3 means equal once case, digits and punctuation are set aside, and 2 means that
// one text begins with the other, whichever side is longer. The cases scoring 1 share two words,
// such as HOME and DEPOT, without one text starting with the other. A text with no words left
// scores 0 even against itself, as "#1234" shows.
TEST(MatchScore, Rules) {
  const std::vector<ScoreCase> cases = {
      {"Home Depot 0555", "HOME DEPOT #4122", 3},
      {"POS DEBIT HOME DEPOT", "HOME DEPOT", 1},
      {"AMAZON", "AMAZON MARKETPLACE", 2},
      {"AMAZON MARKETPLACE", "AMAZON", 2},
      {"Shell 1234", "SHELL OIL 5678", 2},
      {"Shell 1234", "BP", 0},
      {"#1234", "#1234", 0},
      {"", "HOME DEPOT", 0},
      {"HOME DEPOT", "", 0},
      // Tokens shared only as noise or short words do not count.
      {"VISA PURCHASE ACME", "VISA PURCHASE WIDGETS", 0},
      {"AB CD ACME", "AB CD ROADRUNNER", 0},
      // A word repeated on one side is still one shared word.
      {"ACME ACME TOOLS", "MY ACME WIDGETS", 0},
      {"SQ *ACME TOOLS NYC", "ACME TOOLS", 1},
  };
  for (const ScoreCase& c : cases) {
    EXPECT_EQ(match_score(MatchText(c.text), MatchText(c.description)), c.score)
        << "'" << c.text << "' against '" << c.description << "'";
  }
}

// Each row gets the same date, so recency in the ranking cases can come only from the position in
// the vector.
HistoryRow row(const std::string& description, std::int64_t account, const std::string& tag = "") {
  return HistoryRow(description, account, tag, "2026-01-01");
}

struct RankCase {
  std::string name;
  std::vector<HistoryRow> rows;  // newest first
  std::string text;
  // Lowest score a row needs to take part. Even at 0, a row that scores 0 is not a resemblance and
  // yields no suggestion.
  int min_score;
  std::optional<Suggestion> expected;
};

bool same(const std::optional<Suggestion>& a, const std::optional<Suggestion>& b) {
  return describe(a) == describe(b);
}

// Accounts are ranked by their best score, then by number of matching rows, then by most recent
// use. In the "any score" case both accounts have a row scoring 3, but account 2 also has two ACME
// HARDWARE rows scoring 2, so it wins by 3 matches to 2. Counting only the best rows would leave
// them at 1 each and hand the tie to account 1, the newest.
TEST(Suggest, Ranking) {
  // The tag is chosen after the account, from that account's matching rows. In "most frequent tag"
  // Maple St appears twice and Oak Ave once; the untagged row still counts towards the 4 matches
  // but offers no tag.
  const std::vector<RankCase> cases = {
      {"equal after normalising", {row("HOME DEPOT #4122", 7)}, "Home Depot 0555", 1, Suggestion{7, "", 3, 1}},
      {"higher score beats more matches",
       {row("AMAZON MARKETPLACE", 1), row("AMAZON MARKETPLACE", 1), row("AMAZON", 2)},
       "AMAZON",
       1,
       Suggestion{2, "", 3, 1}},
      {"more matching rows win among equal scores",
       {row("ACME", 1), row("ACME", 2), row("ACME #2", 2)},
       "acme",
       1,
       Suggestion{2, "", 3, 2}},
      {"most recent use wins among equal counts",
       {row("ACME", 2), row("ACME", 1), row("ACME", 1), row("ACME", 2)},
       "ACME",
       1,
       Suggestion{2, "", 3, 2}},
      {"matches count rows of any score at the minimum",
       {row("ACME", 1), row("ACME TOOLS", 1), row("ACME HARDWARE", 2), row("ACME HARDWARE", 2), row("ACME", 2)},
       "ACME",
       1,
       Suggestion{2, "", 3, 3}},
      {"the minimum passes weaker rows over",
       {row("ACME TOOLS", 1), row("ACME TOOLS", 1), row("ACME", 2)},
       "ACME",
       3,
       Suggestion{2, "", 3, 1}},
      {"most frequent tag",
       {row("ACME", 4, "Oak Ave"), row("ACME", 4, "Maple St"), row("ACME", 4, ""), row("ACME", 4, "Maple St")},
       "ACME",
       1,
       Suggestion{4, "Maple St", 3, 4}},
      {"a tag tie keeps the most recently used",
       {row("ACME", 4, "Oak Ave"), row("ACME", 4, "Maple St"), row("ACME", 4, "Maple St"), row("ACME", 4, "Oak Ave")},
       "ACME",
       1,
       Suggestion{4, "Oak Ave", 3, 4}},
      {"tags of rows that do not match are not counted",
       {row("BP", 4, "Oak Ave"), row("BP", 4, "Oak Ave"), row("ACME", 4, "Maple St")},
       "ACME",
       1,
       Suggestion{4, "Maple St", 3, 1}},
      {"nothing resembles", {row("BP", 1), row("SHELL OIL", 2)}, "Home Depot", 1, std::nullopt},
      {"digits only", {row("#1234", 1)}, "#1234", 1, std::nullopt},
      {"no history", {}, "ACME", 1, std::nullopt},
      {"a minimum of zero still needs a resemblance", {row("BP", 1)}, "ACME", 0, std::nullopt},
  };
  for (const RankCase& c : cases) {
    const std::optional<Suggestion> got = suggest(c.text, c.rows, c.min_score);
    EXPECT_TRUE(same(got, c.expected)) << c.name << ": got " << describe(got) << ", expected " << describe(c.expected);
  }
}

class SuggestFromDb : public BooksTest {
 protected:
  SuggestFromDb()
      : bank(account("8000", "Test Checking", "asset")),
        repairs(account("8100", "Test Repairs", "expense")),
        supplies(account("8110", "Test Supplies", "expense")),
        rent(account("8200", "Test Rent", "income")) {}

  // Expected values are built from these ids, so the tests do not depend on the numbers that the
  // accounts receive.
  std::int64_t bank, repairs, supplies, rent;
};

TEST_F(SuggestFromDb, HistoryIsNewestFirstAndLimited) {
  entry("2026-02-01", "HOME DEPOT #1", repairs, bank, "Oak Ave");
  entry("2026-03-01", "HOME DEPOT #2", supplies, bank);
  // Shares its date with the entry before it and was posted later, so it must come first: within
  // one day the later entry counts as newer.
  entry("2026-03-01", "HOME DEPOT #3", repairs, bank);
  entry("2026-01-01", "TENANT RENT", bank, rent, "Oak Ave");

  // The rows are joined into one text so that a wrong order, account or tag shows the full list in
  // a single failure.
  std::string seen;
  for (const HistoryRow& r : history_rows(db, "expense")) {
    seen += r.date + " " + r.description + " " + std::to_string(r.account_id) + " '" + r.property_tag + "'\n";
  }
  const std::string expected = "2026-03-01 HOME DEPOT #3 " + std::to_string(repairs) + " ''\n" +
                               "2026-03-01 HOME DEPOT #2 " + std::to_string(supplies) + " ''\n" +
                               "2026-02-01 HOME DEPOT #1 " + std::to_string(repairs) + " 'Oak Ave'\n";
  EXPECT_EQ(seen, expected);

  // With a limit of 1 the newest row remains, which shows that the limit applies after the
  // ordering.
  const std::vector<HistoryRow> newest = history_rows(db, "expense", 1);
  ASSERT_EQ(newest.size(), 1u);
  EXPECT_EQ(newest[0].description, "HOME DEPOT #3");

  // The kind selects by the type of the account. All the entries also touch the asset account
  // bank, yet "asset" returns nothing, and the rent entry is reported only under its income
  // account.
  const std::vector<HistoryRow> income = history_rows(db, "income");
  ASSERT_EQ(income.size(), 1u);
  EXPECT_EQ(income[0].account_id, rent);
  EXPECT_TRUE(history_rows(db, "asset").empty());
}

// All four HOME DEPOT entries score 3 against "Home Depot 0555". Repairs has three of them and
// supplies one, so repairs wins although supplies was used last. Maple St then beats Oak Ave by
// two to one.
TEST_F(SuggestFromDb, KindsAndRanking) {
  entry("2026-01-05", "HOME DEPOT #4122", repairs, bank, "Maple St");
  entry("2026-01-10", "HOME DEPOT 0032", repairs, bank, "Oak Ave");
  entry("2026-01-20", "HOME DEPOT", repairs, bank, "Maple St");
  entry("2026-02-01", "HOME DEPOT", supplies, bank);
  entry("2026-02-03", "RENT JAN OAK AVE", bank, rent, "Oak Ave");

  struct Case {
    std::string text, kind;
    std::optional<Suggestion> expected;
  };
  // The rent text is found as income but not as expense, because the history is narrowed to the
  // kind before anything is scored. An empty kind gives no suggestion, not a search across all
  // kinds.
  const std::vector<Case> cases = {
      {"Home Depot 0555", "expense", Suggestion{repairs, "Maple St", 3, 3}},
      {"RENT JAN OAK AVE", "income", Suggestion{rent, "Oak Ave", 3, 1}},
      {"RENT JAN OAK AVE", "expense", std::nullopt},
      {"Home Depot", "asset", std::nullopt},
      {"Home Depot", "", std::nullopt},
      {"#1234", "expense", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<Suggestion> got = suggest_from_db(db, c.text, c.kind);
    EXPECT_TRUE(same(got, c.expected)) << "'" << c.text << "' kind '" << c.kind << "': got " << describe(got)
                                       << ", expected " << describe(c.expected);
  }
}

}  // namespace
}  // namespace quilby
