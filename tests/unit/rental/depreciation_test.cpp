/*
 * Checks straight-line depreciation worked out in whole cents. The schedule tests compare the
 * yearly amounts with figures calculated by hand, for two conventions and for items disposed of
 * early. The year tests then ask for a single year of an item and check how the schedule splits
 * into prior, current and remaining amounts. Rounding is the delicate part: the yearly amounts
 * must add up exactly to the basis, or to the part of it used by the time of disposal.
 */
#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "rental/depreciation.h"

namespace quilby {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;

CalendarDate on(int y, unsigned m, unsigned d) { return CalendarDate{year{y}, month{m}, day{d}}; }

// Allows lookup by year. A map would hide a repeated or misplaced year, so the order is checked on
// the schedule itself.
std::map<int, Cents> as_map(const std::vector<YearAmount>& schedule) { return {schedule.begin(), schedule.end()}; }

// The starting value is typed as Cents so that the sum is kept in that type and not in int.
Cents total(const std::vector<YearAmount>& schedule) {
  return std::accumulate(schedule.begin(), schedule.end(), Cents{0},
                         [](Cents sum, const YearAmount& y) { return sum + y.second; });
}

struct ScheduleCase {
  std::string name;
  Cents cost;
  Cents land;
  CalendarDate placed;
  double life;
  std::string_view convention;
  // Empty while the item is still owned. In the case disposed of in June 2024, the placing in
  // March allows 9.5/12 of a year and the disposal 5.5/12. The smaller one applies, and 43,636.36
  // x 5.5/12 gives 20,000 cents when the yearly figure is taken in cents as 43,636.36.
  std::optional<CalendarDate> disposed;
  std::map<int, Cents> some_years;  // years checked one by one
  // The first year that carries an amount, which can come after the year placed. One cent over
  // five years has targets of 0.1, 0.3 and 0.5, all rounding to 0, and then 0.7, which rounds to 1
  // in 2026.
  int first_year;
  int final_year;
  // The number of years in the schedule; years that come to zero are left out.
  std::size_t tax_years;
  Cents sum;
};

// Figures worked out by hand: P = basis / life, each year's amount is the
// running target P x (fractions so far), rounded half to even, less the last one.
const std::vector<ScheduleCase> SCHEDULES = {
    {"building placed mid-March", 10'000'000, 2'000'000, on(2020, 3, 15), 27.5, MID_MONTH, std::nullopt,
     {{2020, 230'303}, {2021, 290'909}, {2025, 290'909}, {2026, 290'910}, {2036, 290'909}, {2037, 290'910},
      {2046, 290'909}, {2047, 206'061}},
     2020, 2047, 28, 8'000'000},
    {"building placed in January", 1'000'000, 0, on(2024, 1, 10), 27.5, MID_MONTH, std::nullopt,
     {{2024, 34'848}, {2025, 36'364}, {2026, 36'364}, {2027, 36'363}, {2051, 19'697}},
     2024, 2051, 28, 1'000'000},
    {"building placed in July", 30'000'000, 2'500'000, on(2022, 7, 1), 27.5, MID_MONTH, std::nullopt,
     {{2022, 458'333}, {2023, 1'000'000}, {2049, 1'000'000}, {2050, 41'667}},
     2022, 2050, 29, 27'500'000},
    {"building placed in December runs into a 29th tax year", 27'500'000, 0, on(2021, 12, 5), 27.5, MID_MONTH,
     std::nullopt, {{2021, 41'667}, {2022, 1'000'000}, {2048, 1'000'000}, {2049, 458'333}},
     2021, 2049, 29, 27'500'000},
    {"improvement placed in June", 2'750'000, 0, on(2024, 6, 20), 27.5, MID_MONTH, std::nullopt,
     {{2024, 54'167}, {2025, 100'000}, {2051, 95'833}},
     2024, 2051, 28, 2'750'000},
    {"appliance, half-year over five years", 600'000, 0, on(2023, 7, 1), 5, HALF_YEAR, std::nullopt,
     {{2023, 60'000}, {2024, 120'000}, {2027, 120'000}, {2028, 60'000}},
     2023, 2028, 6, 600'000},
    {"appliance of 1,200.00", 120'000, 0, on(2023, 7, 1), 5, HALF_YEAR, std::nullopt,
     {{2023, 12'000}, {2024, 24'000}, {2028, 12'000}},
     2023, 2028, 6, 120'000},
    {"life of three years by hand", 100'000, 0, on(2023, 6, 30), 3, HALF_YEAR, std::nullopt,
     {{2023, 16'667}, {2024, 33'333}, {2025, 33'333}, {2026, 16'667}},
     2023, 2026, 4, 100'000},
    {"life of 2.5 years has no closing half year", 100'000, 0, on(2023, 2, 1), 2.5, HALF_YEAR, std::nullopt,
     {{2023, 20'000}, {2024, 40'000}, {2025, 40'000}},
     2023, 2025, 3, 100'000},
    {"life of 0.3 years takes the basis in one year", 100'000, 0, on(2023, 2, 1), 0.3, HALF_YEAR, std::nullopt,
     {{2023, 100'000}}, 2023, 2023, 1, 100'000},
    // basis / life overflows a double: the target is capped before it becomes cents.
    {"vanishing life takes the basis in one year", 99'999'999'999'999, 0, on(2024, 2, 3), 1e-320, HALF_YEAR,
     std::nullopt, {{2024, 99'999'999'999'999}}, 2024, 2024, 1, 99'999'999'999'999},
    {"one cent lands in the fourth year", 1, 0, on(2023, 5, 1), 5, HALF_YEAR, std::nullopt,
     {{2026, 1}}, 2026, 2026, 1, 1},
    {"disposed of in the year placed takes the smaller fraction", 1'200'000, 0, on(2024, 3, 10), 27.5, MID_MONTH,
     on(2024, 6, 2), {{2024, 20'000}}, 2024, 2024, 1, 20'000},
    {"disposed of in a later year stops there", 1'200'000, 0, on(2020, 1, 15), 27.5, MID_MONTH, on(2022, 4, 30),
     // 2020: 11.5/12 of 43,636.36; 2022 gets 3.5/12 of a year.
     {{2020, 41'818}, {2021, 43'637}, {2022, 12'727}}, 2020, 2022, 3, 98'182},
};

TEST(DepreciationSchedule, YearsMatchTheHandWorkedFigures) {
  for (const ScheduleCase& c : SCHEDULES) {
    SCOPED_TRACE(c.name);
    const auto schedule = yearly_amounts(c.cost, c.land, c.placed, c.life, c.convention, c.disposed);
    const auto years = as_map(schedule);
    // A missing year reads as -1, which no expected amount uses, so it fails as a mismatch instead
    // of throwing.
    for (const auto& [y, cents] : c.some_years) EXPECT_EQ(years.contains(y) ? years.at(y) : -1, cents) << y;
    // Stops the test here if the schedule is empty, because front() and back() below need at least
    // one element.
    ASSERT_FALSE(schedule.empty());
    EXPECT_EQ(schedule.front().first, c.first_year);
    EXPECT_EQ(schedule.back().first, c.final_year);
    EXPECT_EQ(schedule.size(), c.tax_years);
    EXPECT_EQ(total(schedule), c.sum);
    // Years must rise strictly, which also rules out duplicates.
    for (std::size_t i = 1; i < schedule.size(); ++i) EXPECT_LT(schedule[i - 1].first, schedule[i].first);
  }
}

// A full year is worth 290,909.09 cents, and the lost fractions build up until a rounded target
// gains a cent. The running target is 1,684,848.48 after 2025 and 1,975,757.57 after 2026, so 2026
// gets 1,975,758 - 1,684,848 = 290,910.
TEST(DepreciationSchedule, MarchBuildingHasOnlyTwoOddCentYears) {
  const auto schedule = yearly_amounts(10'000'000, 2'000'000, on(2020, 3, 15), 27.5, MID_MONTH, std::nullopt);
  for (const auto& [y, cents] : schedule) {
    // The first and last years are partial and are checked in the table above.
    if (y == 2020 || y == 2047) continue;
    EXPECT_EQ(cents, y == 2026 || y == 2037 ? 290'910 : 290'909) << y;
  }
}

// Each call lacks one thing a schedule needs: a basis above zero, a date placed, or a life above
// zero. Land worth more than the cost gives a basis of 0, not -150.
TEST(DepreciationSchedule, NothingToDepreciateGivesAnEmptySchedule) {
  EXPECT_TRUE(yearly_amounts(100'000, 100'000, on(2024, 1, 1), 5, HALF_YEAR, std::nullopt).empty());
  EXPECT_TRUE(yearly_amounts(100'000, 0, std::nullopt, 5, HALF_YEAR, std::nullopt).empty());
  EXPECT_TRUE(yearly_amounts(100'000, 0, on(2024, 1, 1), 0, HALF_YEAR, std::nullopt).empty());
  EXPECT_EQ(basis_cents(100, 250), 0);
}

TEST(DepreciationYear, FiguresBeforeDuringAndAfterTheSchedule) {
  const DepreciableItem building{.cost_cents = 10'000'000, .land_cents = 2'000'000, .placed_on = "2020-03-15",
                                 .life_years = 27.5, .convention = "", .disposed_on = ""};  // no convention: mid-month
  struct Case {
    int year;
    Cents prior, this_year, remaining;
    bool fully;
  };
  // In each row prior, current and remaining amounts add up to the basis of 8,000,000. The item
  // already counts as fully depreciated in 2047, the year of its last amount. A year outside the
  // schedule still gets figures.
  const Case cases[] = {
      {2019, 0, 0, 8'000'000, false},
      {2020, 0, 230'303, 7'769'697, false},
      {2021, 230'303, 290'909, 7'478'788, false},
      {2047, 7'793'939, 206'061, 0, true},
      {2050, 8'000'000, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    const YearFigures f = for_year(building, c.year);
    EXPECT_EQ(f.basis_cents, 8'000'000);
    EXPECT_EQ(f.prior_cents, c.prior);
    EXPECT_EQ(f.year_cents, c.this_year);
    EXPECT_EQ(f.accumulated_cents, c.prior + c.this_year);
    EXPECT_EQ(f.remaining_cents, c.remaining);
    EXPECT_EQ(f.fully_depreciated, c.fully);
    // The limits of the schedule do not depend on the year asked for, so they hold for 2019 and
    // 2050 as well.
    EXPECT_EQ(f.first_year, 2020);
    EXPECT_EQ(f.final_year, 2047);
  }
}

TEST(DepreciationYear, DisposedItemStaysShortOfItsBasis) {
  // The date placed carries a time of day, and the date part must still be read.
  const DepreciableItem sold{.cost_cents = 1'200'000, .placed_on = "2020-01-15 09:00:00", .life_years = 27.5,
                             .convention = std::string(MID_MONTH), .disposed_on = "2022-04-30"};
  const YearFigures f = for_year(sold, 2030);
  // The three years up to the disposal give 41,818 + 43,637 + 12,727 = 98,182. Nothing is added
  // later, so even in 2030 the rest of the basis remains and the item is not fully depreciated.
  EXPECT_EQ(f.prior_cents, 98'182);
  EXPECT_EQ(f.remaining_cents, 1'200'000 - 98'182);
  EXPECT_FALSE(f.fully_depreciated);

  // A date that cannot be read gives no schedule: there is no first year, and the whole basis
  // remains.
  const DepreciableItem undated{.cost_cents = 1'000, .placed_on = "soon", .life_years = 5};
  const YearFigures none = for_year(undated, 2024);
  EXPECT_EQ(none.first_year, std::nullopt);
  EXPECT_FALSE(none.fully_depreciated);
  EXPECT_EQ(none.remaining_cents, 1'000);
}

}  // namespace
}  // namespace quilby
