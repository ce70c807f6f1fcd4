/*
 * Checks the three steps of writing CSV: guarding text that a spreadsheet would take for a
 * formula, printing cents as a decimal, and quoting cells into a record.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/export_csv.h"

namespace quilby {
namespace {

TEST(ExportCsv, GuardsFormulaTextsOnly) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"=SUM(A1:A2)", "'=SUM(A1:A2)"}, {"-5 discount", "'-5 discount"}, {"+1 555", "'+1 555"},
      {"@home", "'@home"},             {"\tTab", "'\tTab"},             {"\rCR", "'\rCR"},
      {"Rent = 5", "Rent = 5"},        {"", ""},                        {"'quoted", "'quoted"},
  };
  for (const auto& [text, safe] : cases) EXPECT_EQ(csv_safe(text), safe) << text;
}

TEST(ExportCsv, WritesMoneyAsShortestDecimal) {
  // One decimal is kept even for whole amounts, so 100 gives 1.0 and 1250 gives 12.5. INT64_MIN
  // has no positive counterpart, so negating it before printing would overflow.
  const std::vector<std::pair<Cents, std::string>> cases = {
      {100, "1.0"},  {0, "0.0"},     {1250, "12.5"},  {1234, "12.34"}, {5, "0.05"},
      {-5, "-0.05"}, {-100, "-1.0"}, {123456789, "1234567.89"},
      {INT64_MIN, "-92233720368547758.08"},
  };
  for (const auto& [cents, text] : cases) EXPECT_EQ(csv_money(cents), text) << cents;
}

TEST(ExportCsv, QuotesOnlyWhereNeeded) {
  std::string out;
  // Semicolons and tabs force quotes as well, though the record is separated by commas.
  append_csv_record(out, {"plain", "a,b", "say \"hi\"", "two\nlines", "", "cr\r", "x;=1+1", "x\t=1+1"});
  EXPECT_EQ(out, "plain,\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",,\"cr\r\",\"x;=1+1\",\"x\t=1+1\"\r\n");
}

}  // namespace
}  // namespace quilby
