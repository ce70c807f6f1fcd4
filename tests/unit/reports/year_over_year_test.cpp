/*
 * Tests the comparison of two years at two levels: first the arithmetic and wording of a single
 * line in plain cents, then the whole page built from a small ledger. In between it pins how the
 * text helpers round numbers and encode links. The ledger tests share the six entries booked in
 * SetUp and vary only the years asked for, so their expected figures follow from those entries.
 * The page gives dollars where the line comparison works in cents.
 */
#include <gtest/gtest.h>

#include <string>

#include "reports/review_text.h"
#include "reports/year_over_year.h"
#include "review_books.h"

namespace quilby {
namespace {

TEST(YearOverYearChange, BigChangesAndTheirNotes) {
  struct Case {
    Cents prior, now;
    bool big;
    std::string note;  // of the line "Repairs", 2025 against 2024
  };
  // A change is big when it reaches both 25 % of the size of the prior figure and 250.00, with
  // both bounds included. When the prior figure is zero, the amount alone decides.
  const Case cases[] = {
      {100'000, 120'000, false, ""},  // 20 %
      {100'000, 130'000, true, "Repairs rose by 300.00 (30%)."},
      {10'000, 20'000, false, ""},  // 100 % but only 100.00
      {0, 26'000, true, "Repairs is new in 2025 at 260.00."},
      {0, 24'000, false, ""},
      {0, 25'000, true, "Repairs is new in 2025 at 250.00."},
      {40'000, 0, true, "Repairs was 400.00 in 2024 and nothing in 2025. A cost that stopped, or one that has not been entered yet?"},
      {40'000, 65'000, true, "Repairs rose by 250.00 (62%)."},   // 62.5 % goes to the even 62
      {80'000, 110'000, true, "Repairs rose by 300.00 (38%)."},  // 37.5 % goes to the even 38
      {100'000, 75'000, true, "Repairs fell by 250.00 (25%)."},  // both boundaries met exactly
      {100'000, 124'999, false, ""},                             // 249.99
      {100'001, 125'001, false, ""},                             // 24.99 %
      {10'000, 200'000, true, "Repairs rose by 1,900.00 (1,900%)."},
      {-50'000, 50'000, true, "Repairs rose by 1,000.00 (200%)."},  // the size of a negative prior figure
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.prior) + " -> " + std::to_string(c.now));
    const detail::LineChange line = detail::compare_line(c.now, c.prior);
    EXPECT_EQ(line.change, c.now - c.prior);
    // A percentage of zero has no meaning, so pct stays unset and the note says "is new" instead.
    EXPECT_EQ(line.pct.has_value(), c.prior != 0);
    EXPECT_EQ(line.big, c.big);
    EXPECT_EQ(detail::change_note("Repairs", line, 2025, 2024), c.note);
  }
}

TEST(ReviewText, WholeNumbersRoundHalfToEvenWithSeparators) {
  // A tie goes to the even neighbour, so 62.5 drops to 62 while 37.5 climbs to 38. Rounding comes
  // before the separators, as 999.5 gains a digit and a comma, and -0.4 must not come out as "-0".
  const std::pair<double, const char*> cases[] = {{62.5, "62"},     {37.5, "38"},       {0.4, "0"},
                                                  {2500.0, "2,500"}, {1234567.5, "1,234,568"}, {-0.4, "0"},
                                                  {-1500.0, "-1,500"}, {999.5, "1,000"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(whole_number_text(value), text) << value;
}

TEST(ReviewText, ScreenAddressesEncodeEveryValue) {
  // A raw ampersand would end the value early and start another parameter, so it has to be encoded
  // inside a value.
  EXPECT_EQ(screen_href("/journal", {{"start", "2025-01-01"}, {"property", "12 Elm St & Co/2"}}),
            "/#/journal?start=2025-01-01&property=12%20Elm%20St%20%26%20Co%2F2");
  EXPECT_EQ(screen_href("/depreciation", {}), "/#/depreciation");
}

// Maple and Oak over 2024 and 2025, plus untagged bank fees in 2025.
class YearOverYearBooks : public test::ReviewBooks {
 protected:
  void SetUp() override {
    // Oak is defined before Maple so that the order of definition can be told from alphabetical
    // order in the blocks.
    property("Oak");
    property("Maple");
    // No line is stored for this account, so its place under "Repairs" has to come from its name.
    account("6400", "Roof repairs");
    for (const char* year : {"2024", "2025"}) {
      const bool now = std::string(year) == "2025";
      income(std::string(year) + "-03-01", "Maple", "4000", now ? 1'300'00 : 1'000'00);
      // Repairs fall by 250.00 from 650.00, which is 38.46 % and prints as 38%.
      expense(std::string(year) + "-04-01", "Maple", "6400", now ? 400'00 : 650'00);
    }
    expense("2025-05-01", "Oak", "6020", 260'00);  // Insurance, new this year
    expense("2025-06-01", "", "6900", 15'00);
  }

  Json report(int year, int prior) {
    SQLite::Transaction read(db);
    return year_over_year_report(db, {year, prior, "cash"});
  }
};

TEST_F(YearOverYearBooks, BlocksPerPropertyInScheduleEOrderAndTheOverallBlock) {
  const Json page = report(2025, 2024);
  std::vector<std::string> properties;
  for (const Json& block : page["blocks"]) properties.push_back(block["property"]);
  EXPECT_EQ(properties, (std::vector<std::string>{"Oak", "Maple", "(Unassigned)"}));
  const Json& maple = page["blocks"][1];
  ASSERT_EQ(maple["rows"].size(), 2u);
  EXPECT_EQ(maple["rows"][0]["key"], "rents_received");
  EXPECT_EQ(maple["rows"][0]["income"], true);
  EXPECT_EQ(maple["rows"][0]["pct"], 30.0);
  EXPECT_EQ(maple["rows"][1]["label"], "Repairs");
  EXPECT_EQ(maple["rows"][1]["change"], -250.0);
  EXPECT_EQ(maple["notes"], Json({"Income received rose by 300.00 (30%).", "Repairs fell by 250.00 (38%)."}));
  // Net is income less expenses: 1,300.00 - 400.00 = 900.00 now, and 1,000.00 - 650.00 = 350.00
  // before.
  EXPECT_EQ(maple["net"]["now"], 900.0);
  EXPECT_EQ(maple["net"]["prior"], 350.0);
  EXPECT_EQ(maple["net"]["change"], 550.0);
  EXPECT_EQ(page["blocks"][0]["rows"][0]["pct"], nullptr);
  EXPECT_EQ(page["blocks"][0]["notes"], Json({"Insurance is new in 2025 at 260.00."}));
  EXPECT_EQ(page["overall"]["property"], "All properties");
  // 400.00 of repairs, 260.00 of insurance and 15.00 of untagged cost make 675.00, so the overall
  // block includes what belongs to no property.
  EXPECT_EQ(page["overall"]["expenses"]["now"], 675.0);
  EXPECT_EQ(page["overall"]["rows"].size(), 4u);  // rents, insurance, repairs, other
  EXPECT_EQ(page["big_pct"], 25.0);
  EXPECT_EQ(page["big_dollars"], 250.0);
}

TEST_F(YearOverYearBooks, OneBlockHasNoOverallAndYearsWithoutRowsNoBlocks) {
  // Only Maple has entries in 2024. Oak is defined but gets no block, and an overall block would
  // just repeat Maple's figures.
  const Json one = report(2024, 2023);
  ASSERT_EQ(one["blocks"].size(), 1u);
  EXPECT_EQ(one["blocks"][0]["property"], "Maple");
  EXPECT_EQ(one["blocks"][0]["rows"][0]["now"], 1000.0);
  EXPECT_EQ(one["overall"], nullptr);
  const Json none = report(2020, 2019);
  EXPECT_EQ(none["blocks"], Json::array());
  EXPECT_EQ(none["overall"], nullptr);
}

}  // namespace
}  // namespace quilby
