/*
 * Checks the splitting of CSV text into rows of cells, the guess of its separator and the two size
 * bounds. The tests use either read_csv_rows, which returns the whole table at once, or a
 * CsvReader, whose next fills one row per call and returns false at the end. Text that breaks a
 * bound ends in a Refusal with status 400.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/refusal.h"
#include "io/csv_reader.h"

namespace quilby {
namespace {

using Rows = std::vector<std::vector<std::string>>;

TEST(CsvReader, ReadsQuotingAndEveryLineEnding) {
  // A lone CR ends a row too, and the last row needs no line ending. A blank line is a row without
  // cells, while two commas make three empty cells. A quote inside an unquoted cell is plain text,
  // and an unclosed quote runs to the end of the text.
  const std::pair<std::string, Rows> cases[] = {
      {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"a,b\rc,d", {{"a", "b"}, {"c", "d"}}},
      {"\"x, y\",\"say \"\"hi\"\"\"\n", {{"x, y", "say \"hi\""}}},
      {"\"two\r\nlines\",z\n", {{"two\r\nlines", "z"}}},
      {"a\n\nb\n", {{"a"}, {}, {"b"}}},
      {",,\n", {{"", "", ""}}},
      {"ab\"c\",d\n", {{"ab\"c\"", "d"}}},
      {"\"ab\"cd,e\n", {{"abcd", "e"}}},
      {"\"open to the end", {{"open to the end"}}},
      {"", {}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(read_csv_rows(text), expected) << "text: " << text;
}

TEST(CsvReader, RefusesARowWiderThanTheBound) {
  // 5,000 commas make 5,001 cells, which is past the bound of 4,096.
  const std::string wide(5000, ',');
  try {
    read_csv_rows(wide);
    FAIL() << "no refusal";
  } catch (const Refusal& r) {
    EXPECT_EQ(r.status(), 400);
    EXPECT_STREQ(r.what(), "A row of the file has more than 4,096 columns.");
  }
}

TEST(CsvSeparator, FoundFromTheHeaderAndTheRowsAfterIt) {
  const std::pair<std::string, char> cases[] = {
      {"Date,Payee,Amount\n1/2/2024,\"A; B\",1.00\n", ','},
      {"Datum;Text;Betrag\n01.02.2024;Shop, Berlin;13,20\n", ';'},
      {"\"Datum;Tag\";Text;Betrag\n01.02.2024;a;1,5\n", ';'},
      {"Date\tName\tAmount\n1/2/2024\tA, B\t1,00\n", '\t'},
      {";;;\n\nDatum;Text\n1;2\n", ';'},     // a line of separators alone is blank
      {"Date,Note;Memo,Amount\n1/2/2024,a;b,5\n", ','},  // the separator the rows agree with
      {"Amount\n5\n", ','},
      {"", ','},
  };
  for (const auto& [text, separator] : cases) EXPECT_EQ(detect_csv_separator(text), separator) << text;
  CsvReader reader("a;\"b;c\";d", ';');
  std::vector<std::string> cells;
  ASSERT_TRUE(reader.next(cells));
  EXPECT_EQ(cells, (std::vector<std::string>{"a", "b;c", "d"}));
}

TEST(CsvReader, RefusesMoreRowsThanTheBound) {
  std::string many;
  for (int i = 0; i < 250001; ++i) many += "x\n";
  CsvReader reader(many);
  std::vector<std::string> cells;
  try {
    // The body is empty because the refusal comes out of next itself, on row 250,001, which
    // rows_read already includes.
    while (reader.next(cells)) {
    }
    FAIL() << "no refusal";
  } catch (const Refusal& r) {
    EXPECT_EQ(r.status(), 400);
    EXPECT_STREQ(r.what(), "The file has more than 250,000 rows; split it into smaller files.");
    EXPECT_EQ(reader.rows_read(), 250001u);
  }
}

}  // namespace
}  // namespace quilby
