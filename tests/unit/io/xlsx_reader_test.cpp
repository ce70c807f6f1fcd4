/*
 * Checks how an .xlsx workbook becomes a table of strings and which sentences refuse a file that
 * cannot be read. Sound input comes from one stored fixture or from small archives that
 * test::make_workbook and test::make_zip build in memory, so a test shows just the XML it depends
 * on. Refusals go through expect_refusal, which pins both the status and the wording.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/refusal.h"
#include "io/xlsx_reader.h"
#include "io_test_support.h"

namespace quilby {
namespace {

using Table = std::vector<std::vector<std::string>>;

std::string fixture_bytes(const std::string& name) {
  std::ifstream in(test::fixture(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ADD_FAILURE records the miss and throws nothing, so the catch sees just the reader's Refusal; an
// exception of another type escapes and fails the calling test.
void expect_refusal(const std::string& bytes, const std::string& message) {
  try {
    read_xlsx_active_sheet_data(bytes);
    ADD_FAILURE() << "no refusal; expected: " << message;
  } catch (const Refusal& r) {
    EXPECT_EQ(r.status(), 400);
    EXPECT_EQ(std::string(r.what()), message);
  }
}

TEST(Xlsx, ReadsTheActiveSheetPaddedByColumn) {
  const Table table = read_xlsx_active_sheet(test::fixture("qb_register.xlsx"));
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(table[0], (std::vector<std::string>{"", "Operating Checking"}));
  EXPECT_EQ(table[2].size(), 22u);
  EXPECT_EQ(table[2][5], "2024-01-05");   // built-in date format
  EXPECT_EQ(table[2][7], "1001");
  EXPECT_EQ(table[2][21], "-45.099999999999994");  // the formula's cached value, as stored
  EXPECT_EQ(table[3][5], "2024-01-15");   // custom date format, time of day dropped
  EXPECT_EQ(table[3][9], "Jane Tenant");  // rich text without its phonetic run
}

TEST(Xlsx, CellKinds) {
  // The s attribute counts cellXfs from zero: s=1 is number format 14, a built-in date, and s=2 is
  // format 170, whose letters stand inside quotes and so must not turn 45296 into a date.
  const std::string styles =
      "<numFmts><numFmt numFmtId=\"170\" formatCode=\"&quot;Day&quot; 0\"/></numFmts>"
      "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"170\"/></cellXfs>";
  // D1 points at shared string 7 where only one exists, and reads as empty. Serial 60 is the 29
  // February 1900 that Excel counts but the calendar lacks, so it falls to the 28th, while 61 is 1
  // March. The cell without a reference takes the column after I1, and the one marked zz9 leaves
  // nothing in the row.
  const std::string sheet =
      "<row><c r=\"A1\" t=\"b\"><v>1</v></c><c r=\"B1\" t=\"e\"><v>#N/A</v></c>"
      "<c r=\"C1\" t=\"str\"><f>A1</f><v>text</v></c><c r=\"D1\" t=\"s\"><v>7</v></c>"
      "<c r=\"E1\" t=\"d\"><v>2024-02-03T00:00:00</v></c><c r=\"F1\" s=\"1\"><v>60</v></c>"
      "<c r=\"G1\" s=\"1\"><v>61</v></c><c r=\"H1\" s=\"1\"><v>-3</v></c><c r=\"I1\" s=\"2\"><v>45296</v></c>"
      "<c><v>after</v></c><c r=\"zz9\"><v>bad ref</v></c></row>"
      "<row><c r=\"A2\" t=\"s\"><v>0</v></c></row><row/>";
  const Table table = read_xlsx_active_sheet_data(
      test::make_workbook(sheet, "<si><t xml:space=\"preserve\"> padded </t></si>", styles));
  const Table expected = {
      {"TRUE", "#N/A", "text", "", "2024-02-03", "1900-02-28", "1900-03-01", "-3", "45296", "after"},
      {" padded "},
  };
  EXPECT_EQ(table, expected);
}

// A stray cell in the last column costs one column, not the sheet's width on every row.
TEST(Xlsx, FarColumnsAreClosedUpSoTheTableGrowsWithItsCells) {
  // Columns up to BL, the 64th, keep their place and later ones close up over unused columns, so
  // CA and XFD become the 65th and 66th. A row ending at XFD then takes 66 cells instead of 16384.
  std::string sheet;
  for (int r = 1; r <= 479; ++r) {
    const std::string n = std::to_string(r);
    sheet += "<row><c r=\"B" + n + "\"><v>" + n + "</v></c><c r=\"XFD" + n + "\"><v>far</v></c></row>";
  }
  sheet += "<row><c r=\"BL480\"><v>kept</v></c><c r=\"CA480\"><v>next</v></c></row>";
  const Table table = read_xlsx_active_sheet_data(test::make_workbook(sheet));
  ASSERT_EQ(table.size(), 480u);
  std::size_t cells = 0;
  for (const auto& row : table) cells += row.size();
  EXPECT_LT(cells, 480u * 70u);
  EXPECT_EQ(table[0][1], "1");
  EXPECT_EQ(table[0].back(), "far");
  EXPECT_EQ(table[479][63], "kept");  // BL: the 64th column stays where it stands
  EXPECT_EQ(table[479][64], "next");  // CA follows on; XFD comes after it
  EXPECT_EQ(table[0].size(), 66u);
}

TEST(Xlsx, The1904DateSystem) {
  const std::string bytes = test::make_zip({
      {"xl/workbook.xml",
       "<workbook xmlns:r=\"r\"><workbookPr date1904=\"1\"/><sheets><sheet r:id=\"a\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"a\" Target=\"s.xml\"/></Relationships>"},
      {"xl/styles.xml", "<styleSheet><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"15\"/></cellXfs></styleSheet>"},
      {"xl/s.xml", "<worksheet><sheetData><row><c s=\"1\"><v>0.5</v></c><c s=\"1\"><v>1</v></c></row></sheetData></worksheet>"},
  });
  // Day 0 is 1904-01-01 in this system, so serial 1 is the 2nd. A serial of 0.5 is a time without
  // a day and stays as written.
  EXPECT_EQ(read_xlsx_active_sheet_data(bytes), (Table{{"0.5", "1904-01-02"}}));
}

TEST(Xlsx, RefusesFilesThatAreNotSoundWorkbooks) {
  const std::string good = fixture_bytes("qb_register.xlsx");
  const std::string not_workbook = "The file is not an Excel workbook (.xlsx or .xlsm) that can be read.";
  expect_refusal("", not_workbook);
  expect_refusal("Date,Amount\n1/2/2024,5\n", not_workbook);
  expect_refusal(good.substr(0, good.size() / 2), not_workbook);
  expect_refusal(test::make_zip({{"readme.txt", "hello"}}), not_workbook);
  expect_refusal(test::make_workbook("<row><c><v>1</v></row>"), "The spreadsheet is damaged and cannot be read.");
  expect_refusal(test::make_zip({{"xl/workbook.xml", "<workbook/>"}}), "The spreadsheet has no worksheet to read.");
}

TEST(Xlsx, RefusesPartsThatUnpackBeyondTheBound) {
  // Blanks deflate to almost nothing: a few hundred kilobytes that would unpack to 65 MiB.
  const std::string huge_sheet = "<worksheet><sheetData>" + std::string(65u << 20, ' ') + "</sheetData></worksheet>";
  expect_refusal(test::make_zip({{"xl/workbook.xml", "<workbook/>"}, {"xl/worksheets/sheet1.xml", huge_sheet}}),
                 "A part of the spreadsheet unpacks to more than 64 MiB; it is too large to import.");
  // Three parts of 50 MiB pass the 64 MiB limit one by one but add up to 150 MiB, past the 128 MiB
  // total.
  const std::string big(50u << 20, ' ');
  expect_refusal(test::make_zip({{"xl/workbook.xml", "<workbook/>"},
                                 {"xl/sharedStrings.xml", "<sst>" + big + "</sst>"},
                                 {"xl/styles.xml", "<styleSheet>" + big + "</styleSheet>"},
                                 {"xl/worksheets/sheet1.xml", "<worksheet>" + big + "</worksheet>"}}),
                 "The spreadsheet unpacks to more than 128 MiB; it is too large to import.");
}

TEST(Xlsx, RefusesASheetOfTooManyCellsAndSurvivesDeepNesting) {
  // Each row one column further out: a staircase whose padded rows add up past the bound.
  const auto column_name = [](std::size_t index) {
    std::string name;
    // Letters count in base 26 without a zero: index 64 becomes 65, which gives M, then the
    // remaining 2 gives B, hence BM.
    for (++index; index > 0; index = (index - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (index - 1) % 26));
    return name;
  };
  std::string far_cells;
  // Columns start at the 65th and none is skipped, so closing up saves nothing. Row i pads to 65 +
  // i cells, about 9.09 million in total from 4200 written ones.
  for (std::size_t i = 0; i < 4200; ++i) {
    far_cells += "<row><c r=\"" + column_name(64 + i) + std::to_string(i + 1) + "\"><v>1</v></c></row>";
  }
  expect_refusal(test::make_workbook(far_cells), "The spreadsheet has too many cells to import.");

  // A walk that recursed per element could exhaust the stack at this depth. The runs hold no text,
  // so the row comes out empty and so does the table.
  std::string nested = "<row><c t=\"inlineStr\"><is>";
  for (int i = 0; i < 100000; ++i) nested += "<r>";
  for (int i = 0; i < 100000; ++i) nested += "</r>";
  nested += "</is></c></row>";
  EXPECT_TRUE(read_xlsx_active_sheet_data(test::make_workbook(nested)).empty());
}

}  // namespace
}  // namespace quilby
