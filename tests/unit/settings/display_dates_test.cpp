/*
 * Checks how stored dates are shown in the four supported formats, and which format names are
 * accepted. The two sides differ in strictness: format_iso copes with an unknown format by showing
 * the ISO form, while is_date_format answers false for it. Text that is not a date comes back
 * unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "settings/display_dates.h"

namespace quilby {
namespace {

struct DisplayCase {
  std::string value;
  std::string format;
  std::string shown;
};

TEST(FormatIso, ShowsDatesInEachFormatAndLeavesOtherTextAlone) {
  // The text is cut to 10 characters before it is split at the dashes. That is why "2026-08-05-01"
  // still reads as a date, while "26-8-5-1" fits whole, has four parts and stays as it is. Parts
  // must be digits only and are padded again on output, so "2026-8-5" changes even in the ISO
  // format.
  const DisplayCase cases[] = {
      {"2026-08-05", "YYYY-MM-DD", "2026-08-05"},
      {"2026-08-05", "MM/DD/YYYY", "08/05/2026"},
      {"2026-08-05", "DD/MM/YYYY", "05/08/2026"},
      {"2026-08-05", "Mon DD, YYYY", "Aug 05, 2026"},
      {"2026-01-31", "Mon DD, YYYY", "Jan 31, 2026"},
      {"2026-12-01", "Mon DD, YYYY", "Dec 01, 2026"},
      {"2026-8-5", "YYYY-MM-DD", "2026-08-05"},
      {"26-8-5", "MM/DD/YYYY", "08/05/0026"},
      {"2026-02-31", "MM/DD/YYYY", "02/31/2026"},  // the month's length is not checked
      {"2026-08-05 14:30:00", "DD/MM/YYYY", "05/08/2026"},
      {"2026-08-05T14:30", "YYYY-MM-DD", "2026-08-05"},
      {"2026-08-05", "no such format", "2026-08-05"},
      {"2026-08-05", "", "2026-08-05"},
      // Not a year-month-day: unchanged in every format.
      {"2026-13-05", "MM/DD/YYYY", "2026-13-05"},
      {"2026-00-05", "Mon DD, YYYY", "2026-00-05"},
      {"2026-08-32", "DD/MM/YYYY", "2026-08-32"},
      {"2026-08-00", "YYYY-MM-DD", "2026-08-00"},
      {"not a date at all", "Mon DD, YYYY", "not a date at all"},
      {"", "MM/DD/YYYY", ""},
      {"20260805", "MM/DD/YYYY", "20260805"},
      {"2026/08/05", "DD/MM/YYYY", "2026/08/05"},
      {"2026-08", "MM/DD/YYYY", "2026-08"},
      {"2026-08-05-01", "MM/DD/YYYY", "08/05/2026"},  // only the first 10 characters count
      {"26-8-5-1", "MM/DD/YYYY", "26-8-5-1"},
      {"2026--05", "MM/DD/YYYY", "2026--05"},
      {"+2026-08-05", "MM/DD/YYYY", "+2026-08-05"},
      {"2026-0x-05", "MM/DD/YYYY", "2026-0x-05"},
      {"2026- 8-05", "MM/DD/YYYY", "2026- 8-05"},
  };
  for (const DisplayCase& c : cases) {
    EXPECT_EQ(format_iso(c.value, c.format), c.shown) << "value \"" << c.value << "\" in format \"" << c.format
                                                      << "\"";
  }
}

TEST(DateFormats, OnlyTheFourFormatsAreKnown) {
  for (const char* format : {"YYYY-MM-DD", "MM/DD/YYYY", "DD/MM/YYYY", "Mon DD, YYYY"}) {
    EXPECT_TRUE(is_date_format(format)) << format;
  }
  // Names must match exactly: another case, a missing comma or a leading blank is enough to fail.
  for (const char* format : {"", "yyyy-mm-dd", "Mon DD YYYY", "iso", " YYYY-MM-DD"}) {
    EXPECT_FALSE(is_date_format(format)) << format;
  }
}

}  // namespace
}  // namespace quilby
