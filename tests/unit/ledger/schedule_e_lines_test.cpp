/*
 * Pins how an account name and an optional stored key become a Schedule E line, and checks that
 * the tables behind that choice agree with one another. A parameterised suite passes name and
 * stored-key pairs to schedule_e_line_for and compares both the key and the guessed flag. Two
 * plain tests then walk the tables themselves: the key list has to mirror the keyword map position
 * by position with "other" at the end, and each key in it needs a label.
 */
#include "ledger/schedule_e_lines.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quilby {
namespace {

struct LineCase {
  std::string name;
  std::string stored;
  std::string key;
  // True when the line was worked out from the name, even if the name led nowhere. "HOA dues" with
  // nothing stored gives "other" with true, while a stored "other" gives the same key with false.
  bool guessed;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// LineCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) {
  *os << "name='" << c.name << "' stored='" << c.stored << "'";
}

class ScheduleELineFor : public testing::TestWithParam<LineCase> {};

TEST_P(ScheduleELineFor, ChoosesStoredOrGuessedLine) {
  const LineCase& c = GetParam();
  ScheduleELine line = schedule_e_line_for(c.name, c.stored);
  // Each message carries the half of the result that the other expectation compares, so a single
  // failure still shows the key and the flag together.
  EXPECT_EQ(line.key, c.key) << "name='" << c.name << "' stored='" << c.stored << "' guessed=" << line.guessed;
  EXPECT_EQ(line.guessed, c.guessed) << "name='" << c.name << "' stored='" << c.stored << "' key=" << line.key;
}

// Stored keys are trimmed but compared with their case: "  repairs\t" is accepted, while "Repairs"
// is refused and "Lawn care" is guessed as cleaning instead. "rents_received" is refused as a
// stored key too, so "Rent income" ends at "other".
INSTANTIATE_TEST_SUITE_P(
    NamesAndStoredLines, ScheduleELineFor,
    testing::Values(
        // One name per line of the keyword table.
        LineCase{"Advertising", "", "advertising", true},
        LineCase{"Listing fees", "", "advertising", true},
        LineCase{"Vehicle expense", "", "auto_travel", true},
        LineCase{"Plumbing", "", "repairs", true},
        LineCase{"Snow removal", "", "cleaning", true},
        LineCase{"Pest control", "", "cleaning", true},
        LineCase{"Leasing commissions", "", "commissions", true},
        LineCase{"Landlord Insurance", "", "insurance", true},
        LineCase{"CPA fees", "", "legal", true},
        LineCase{"Tax preparation", "", "legal", true},
        LineCase{"Mgmt", "", "management", true},
        LineCase{"Letting agent", "", "management", true},
        LineCase{"Mortgage Int", "", "mortgage", true},
        LineCase{"Credit card interest", "", "other_interest", true},
        LineCase{"Building materials", "", "supplies", true},
        LineCase{"Real Estate Taxes", "", "taxes", true},
        LineCase{"Millage", "", "taxes", true},
        LineCase{"Water & sewer", "", "utilities", true},
        LineCase{"Internet", "", "utilities", true},
        LineCase{"Amortization", "", "depreciation", true},
        // Ties go to the earlier line of the table.
        LineCase{"Repairs and maintenance", "", "repairs", true},
        LineCase{"Electrician", "", "repairs", true},
        LineCase{"Electric", "", "utilities", true},
        LineCase{"Auto insurance", "", "auto_travel", true},
        LineCase{"Marketing & Advertising", "", "advertising", true},
        LineCase{"Property management", "", "management", true},
        LineCase{"Mortgage Interest", "", "mortgage", true},
        LineCase{"Autograph", "", "auto_travel", true},
        // Keywords with a blank need the blank.
        LineCase{"Pestcontrol", "", "other", true},
        LineCase{"Gasbill", "", "other", true},
        LineCase{"Payroll Taxes", "", "other", true},
        LineCase{"HOA dues", "", "other", true},
        LineCase{"Mortgage principal", "", "other", true},
        LineCase{"", "", "other", true},
        // A stored key is a choice, never a guess; anything else falls back to the name.
        LineCase{"Lawn care", "insurance", "insurance", false},
        LineCase{"Lawn care", "stale_line", "cleaning", true},
        LineCase{"Lawn care", "  repairs\t", "repairs", false},
        LineCase{"Lawn care", "Repairs", "cleaning", true},
        LineCase{"Lawn care", "   ", "cleaning", true},
        LineCase{"HOA dues", "other", "other", false},
        LineCase{"Rent income", "rents_received", "other", true}));

TEST(ScheduleETables, KeysAreTheKeywordLinesThenOther) {
  // Must be an ASSERT, because the loop below indexes the key list by positions of the map and
  // would read past the end of a shorter list.
  ASSERT_EQ(SCHEDULE_E_LINE_KEYS.size(), SCHEDULE_E_LINE_MAP.size() + 1);
  for (size_t i = 0; i < SCHEDULE_E_LINE_MAP.size(); ++i) {
    EXPECT_EQ(SCHEDULE_E_LINE_KEYS[i], SCHEDULE_E_LINE_MAP[i].key) << "position " << i;
  }
  EXPECT_EQ(SCHEDULE_E_LINE_KEYS.back(), "other");
}

TEST(ScheduleETables, EveryAssignableLineHasOneLabel) {
  std::set<std::string_view> labelled;
  for (const auto& entry : SCHEDULE_E_LABELS) {
    // insert reports false in second for a key already in the set, which exposes duplicates while
    // building the set that the next loop searches.
    EXPECT_TRUE(labelled.insert(entry.key).second) << "duplicate label key " << entry.key;
    EXPECT_FALSE(entry.label.empty()) << entry.key;
  }
  for (std::string_view key : SCHEDULE_E_LINE_KEYS) {
    EXPECT_TRUE(labelled.count(key)) << "no label for " << key;
    EXPECT_TRUE(is_schedule_e_line_key(key)) << key;
  }
  // The label table is wider than the list of assignable keys: rents received has a label but
  // cannot be assigned. That is why the loop above checks keys against labels and not the reverse.
  EXPECT_EQ(SCHEDULE_E_LABELS.front().key, "rents_received");
  EXPECT_FALSE(is_schedule_e_line_key("rents_received"));
  EXPECT_EQ(schedule_e_label("cleaning"), "Cleaning and maintenance");
  EXPECT_EQ(schedule_e_label("other"), "Other (see uncategorized accounts)");
  // An unknown key yields an empty label, not an error.
  EXPECT_EQ(schedule_e_label("nope"), "");
}

}  // namespace
}  // namespace quilby
