/*
 * Checks how the decimal mark and date form of a CSV file are guessed, first from bare lists of
 * values and then from previews of fixture files, where one call must deliver both guesses. Cases
 * without evidence pin the fallbacks, a point and mdy.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/csv_proposals.h"
#include "io_test_support.h"

namespace quilby {
namespace {

TEST(ProposeDecimalSeparator, FollowsTheValuesThatShowTheirMark) {
  const std::pair<std::vector<std::string>, char> cases[] = {
      {{"13,20"}, ','},
      {{"-1.234,56"}, ','},
      {{"1,234.56"}, '.'},
      {{"1,234", "1.234"}, '.'},  // readable either way: no evidence
      {{"12,5", "1,234.00", "3,75"}, ','},
      {{"01.02.2024", "Shop 3,5", "", "20200131"}, '.'},  // not amounts
      {{}, '.'},
  };
  for (const auto& [values, mark] : cases)
    EXPECT_EQ(propose_decimal_separator(values), mark) << ::testing::PrintToString(values);
}

// A slash date such as 01/02/2024 fits both orders and goes to mdy, while the same digits with
// dots go to dmy. 20200230 is no real day, yet it does not stop yyyymmdd from being chosen for its
// column.
TEST(ProposeDateFormat, PicksAFormThatReadsTheColumn) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"31/12/2024", "01/02/2024"}, "dmy"},
      {{"12/31/2024", " "}, "mdy"},
      {{"01/02/2024"}, "mdy"},
      {{"01.02.2024"}, "dmy"},
      {{"2024-12-31"}, "ymd"},
      {{"23-Jan-15", "05-SEP-2015"}, "d-mon-y"},
      {{"20200131", "20200230"}, "yyyymmdd"},
      {{"garbage"}, "mdy"},
      {{}, "mdy"},
  };
  for (const auto& [values, format] : cases)
    EXPECT_EQ(propose_date_format(values), format) << ::testing::PrintToString(values);
}

// The tests in mapped_csv_test.cpp parse these same four fixtures with the choices expected here.
TEST(ProposeCsvChoices, FromThePreviewOfEachFile) {
  struct Case {
    std::string file;
    char decimal;
    std::string date_format;
  };
  const Case cases[] = {
      {"decimal_comma.csv", ',', "dmy"},
      {"named_dates.csv", '.', "d-mon-y"},
      {"compact_dates.csv", '.', "yyyymmdd"},
      {"bank_mapped.csv", '.', "mdy"},
  };
  for (const auto& c : cases) {
    const CsvProposal proposal = propose_csv_choices(read_csv_preview(test::fixture(c.file)));
    EXPECT_EQ(proposal.decimal_separator, c.decimal) << c.file;
    EXPECT_EQ(proposal.date_format, c.date_format) << c.file;
  }
}

}  // namespace
}  // namespace quilby
