/*
 * Tests the parser that turns ISO calendar and week dates into YYYY-MM-DD, and the two functions
 * that give the current date and time as text. Text in any other form has to give nullopt, not a
 * best guess.
 */
#include <gtest/gtest.h>


#include "books/dates.h"
#include "books_fixture.h"

namespace quilby {
namespace {

TEST(ParseIsoDate, CalendarAndWeekForms) {
  // Week 1 of 2026 starts on Monday 2025-12-29, as the last case shows. Week 3 therefore starts on
  // 2026-01-12, and its day 4 is the 15th.
  const std::pair<std::string, std::string> cases[] = {
      {"2026-01-15", "2026-01-15"},
      {"20260115", "2026-01-15"},
      {"2026-W03-4", "2026-01-15"},
      {"2026W034", "2026-01-15"},
      {"2024-02-29", "2024-02-29"},
      {"2000-02-29", "2000-02-29"},
      {"0001-01-01", "0001-01-01"},
      {"9999-12-31", "9999-12-31"},
      {"2020-W53-7", "2021-01-03"},   // 2020 has 53 ISO weeks
      {"2025-W01-1", "2024-12-30"},   // week 1 can start in the year before
      {"2026-W01-1", "2025-12-29"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(parse_iso_date(text), std::optional<std::string>(expected))
        << "text '" << text << "'";
  }
}

TEST(ParseIsoDate, RefusesEverythingElse) {
  // Hyphens have to be used throughout or not at all, and a week needs its day. 1900 is divisible
  // by 100 but not by 400, so it has no February 29, and 2025 has only 52 ISO weeks.
  const char* cases[] = {
      "",           "2024-1-5",    "2024-01-5",   "2023-02-29",  "1900-02-29", "2026-13-01",
      "2026-00-10", "2026-01-00",  "2026-01-32",  "0000-01-01",  "2026/01/15", "15.01.2026",
      "01/15/2026", " 2026-01-15", "2026-01-15 ", "2026-01-15T00:00", "202601",  "2026-0115",
      "202601-15",  "2026-W03",    "2026W03",     "2026-W00-1",  "2026-W54-1", "2025-W53-1",
      "2026-W03-0", "2026-W03-8",  "2026-w03-4",  "2026W03-4",   "2026-W034",  "+2026-01-15",
      "２026-01-15", "abcd-ef-gh",  "2026-1a-15",
  };
  for (const char* text : cases) {
    EXPECT_EQ(parse_iso_date(text), std::nullopt) << "text '" << text << "'";
  }
}

TEST(Clock, TodayAndTimestampAreCanonical) {
  const std::string today = today_iso();
  // The parser returns the canonical form, so getting the same text back proves that today_iso
  // already gives it.
  EXPECT_EQ(parse_iso_date(today), std::optional<std::string>(today)) << today;
  const std::string stamp = utc_timestamp();
  EXPECT_TRUE(testing::is_timestamp(stamp))
      << stamp;
}

}  // namespace
}  // namespace quilby
