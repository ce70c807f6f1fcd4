/*
 * Checks two importers that need no column choices from the user: the register export, read from
 * CSV or a spreadsheet, and the paired CSV, in which two lines with cancelling amounts make one
 * transaction. The register reader filters its rows, and counters in ImportRows tell how many were
 * left out for some of the reasons. The paired reader instead refuses the whole file when a column
 * is missing or an amount is unreadable.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/refusal.h"
#include "io/paired_csv.h"
#include "io/qb_register.h"
#include "io_test_support.h"

namespace quilby {
namespace {

// Both importers set the cleared flag but have no fitid, so only the latter is fixed here.
ImportRow row(std::string type, std::string date, std::string num, std::string name, std::string memo,
              std::string account, std::string split, std::string property, Cents amount, bool cleared) {
  return ImportRow{std::move(type), std::move(date),    std::move(num),      std::move(name),
                   std::move(memo), std::move(account), std::move(split),    std::move(property),
                   amount,          cleared,            std::nullopt};
}

TEST(QbRegister, CsvKeepsClearedUnsplitBankRowsAndCountsTheRest) {
  const ImportRows got = parse_qb_register_csv(test::fixture("qb_register.csv"));
  // Unlike the mapped import, these amounts keep their sign: -4510 for the check, 120000 for the
  // deposit. The split field holds the bank or card account and the account field the category.
  // The date 13/45/2024 does not exist, but its row is kept with the text as written.
  const std::vector<ImportRow> expected = {
      row("Check", "2024-01-05", "1001", "Home Depot", "Faucet, kitchen", "Repairs", "Operating Checking",
          "Unit 4", -4510, true),
      row("Deposit", "2024-01-15", "", "Jane Tenant", "January rent", "Rental Income", "Operating Checking", "",
          120000, true),
      row("Check", "13/45/2024", "1006", "Bad Date Co", "", "Supplies", "Visa Credit Card", "", -1234, true),
  };
  EXPECT_EQ(got.rows, expected);
  EXPECT_EQ(got.skipped_other_type, 1);
  EXPECT_EQ(got.skipped_uncleared, 1);
  EXPECT_EQ(got.skipped_split, 1);
  EXPECT_EQ(got.source, "");
}

TEST(QbRegister, HeaderRowPlacesTheColumnsOfAnExportWithoutClass) {
  // Without the Class column the Balance column stands where Amount would.
  const ImportRows got = parse_qb_register_csv(test::fixture("qb_register_no_class.csv"));
  const std::vector<ImportRow> expected = {
      row("Check", "2024-01-05", "1001", "Home Depot", "Faucet", "Repairs", "Operating Checking", "", -4510, true),
      row("Deposit", "2024-01-15", "", "Jane Tenant", "January rent", "Rental Income", "Operating Checking", "",
          120000, true),
  };
  EXPECT_EQ(got.rows, expected);
  EXPECT_EQ(got.skipped_uncleared, 1);
  EXPECT_EQ(got.skipped_other_type, 0);
}

TEST(QbRegister, RowRulesApplyInOrder) {
  // Columns: 3 Type, 5 Date, 13 Account, 17 Clr, 19 Split, 21 Amount.
  const auto cells = [](std::string type, std::string account, std::string clr, std::string split,
                        std::string amount, std::string date = "01/02/2024") {
    // Column 21 is the last one used, so 22 cells make a full row; those not set stay empty.
    std::vector<std::string> c(22);
    c[3] = type, c[5] = date, c[13] = account, c[17] = clr, c[19] = split, c[21] = amount;
    return c;
  };
  struct Case {
    std::vector<std::string> cells;
    std::size_t rows;
    int other, uncleared, split;
    std::string date;
  };
  // Not every dropped row is counted. A check with a positive amount, a zero and an unreadable
  // amount vanish without a trace in the counters, while an uncleared row, a foreign type and an
  // empty split each raise their own. A bill payment counts as a foreign type on Checking but not
  // on the card account. Two-digit years split around the century: 99 gives 1999 and 68 gives
  // 2068. The impossible 2/30/2024 keeps its row and its text.
  const Case cases[] = {
      {cells("Check", "Checking", "X", "Repairs", "125.00"), 0, 0, 0, 0, ""},
      {cells("Check", "Checking", "", "Repairs", "-125.00"), 0, 0, 1, 0, ""},
      {cells("Deposit", "Checking", "X", "Rent", "0"), 0, 0, 0, 0, ""},
      {cells("Deposit", "Checking", "X", "Rent", "abc"), 0, 0, 0, 0, ""},
      {cells("Bill Pmt -Check", "Checking", "X", "A/P", "-5"), 0, 1, 0, 0, ""},
      {cells("Bill Pmt -Check", "Visa Credit Card", "X", "A/P", "-5"), 0, 0, 0, 0, ""},
      {cells("Check", "Checking", "X", "", "-5"), 0, 0, 0, 1, ""},
      {cells("Check", "Checking", "X", "Repairs", "-5", "1/2/99"), 1, 0, 0, 0, "1999-01-02"},
      {cells("Check", "Checking", "X", "Repairs", "-5", "1/2/68"), 1, 0, 0, 0, "2068-01-02"},
      {cells("Check", "Checking", "X", "Repairs", "-5", "2024-3-7"), 1, 0, 0, 0, "2024-03-07"},
      {cells("Check", "Checking", "X", "Repairs", "-5", "2/30/2024"), 1, 0, 0, 0, "2/30/2024"},
      {{"", "", "", "Check"}, 0, 0, 0, 0, ""},  // short row: the missing cells read empty
  };
  for (const auto& c : cases) {
    // No header row is passed, so the reader has to rely on its fixed column positions.
    const ImportRows got = parse_qb_register_rows({c.cells});
    // The short row has only four cells, so the amount may be read only after the size check; cell
    // 3 exists in all cases.
    SCOPED_TRACE("type " + c.cells[3] + (c.cells.size() > 21 ? " amount " + c.cells[21] : ""));
    ASSERT_EQ(got.rows.size(), c.rows);
    EXPECT_EQ(got.skipped_other_type, c.other);
    EXPECT_EQ(got.skipped_uncleared, c.uncleared);
    EXPECT_EQ(got.skipped_split, c.split);
    if (c.rows == 1) {
      EXPECT_EQ(got.rows[0].date, c.date);
    }
  }
}

TEST(QbRegister, SpreadsheetReadsTheActiveSheetWithDatesAndComputedValues) {
  const ImportRows got = parse_qb_register_excel(test::fixture("qb_register.xlsx"));
  // Dates and amounts must arrive in the same form as from CSV, as ISO text and signed cents.
  const std::vector<ImportRow> expected = {
      row("Check", "2024-01-05", "1001", "Home Depot", "Faucet & tap", "Repairs", "Operating Checking", "Unit 4",
          -4510, true),
      row("Deposit", "2024-01-15", "", "Jane Tenant", "", "Rental Income", "Operating Checking", "", 120000, true),
  };
  EXPECT_EQ(got.rows, expected);
}

TEST(PairedCsv, PairsRowsWhoseAmountsCancel) {
  const ImportRows got = parse_personal_csv(test::fixture("paired.csv"));
  // The signs are the reverse of the register's: the check is 4510 and the deposit -120000, as on
  // the category line of each pair and not on the bank line. An uncleared pair is kept, with
  // cleared set to false.
  const std::vector<ImportRow> expected = {
      row("Check", "2024-01-05", "1001", "Home Depot", "Faucet, kitchen", "Repairs", "Checking", "", 4510, true),
      row("Deposit", "2024-01-15", "", "Jane Tenant", "January rent", "Rental Income", "Checking", "", -120000,
          true),
      row("Expense", "2024-01-21", "", "Gas Co", "", "Utilities", "Checking", "", 8000, false),
  };
  EXPECT_EQ(got.rows, expected);
}

TEST(PairedCsv, RefusesAMissingColumnOrAnUnreadableAmount) {
  const std::pair<std::string, std::string> cases[] = {
      {"Type,Date,Num,Name,Memo,Account,Amount\n", "The file has no column named \"Clr\"."},
      {"Type,Date,Num,Name,Memo,Account,Clr,Amount\nCheck,1/2/2024,,A,,Checking,X,-1\nCheck,1/2/2024,,A,,Rep,,1x\n",
       "Line 3 has an unreadable amount '1x'."},
  };
  for (const auto& [data, message] : cases) {
    try {
      parse_personal_csv_data(data);
      ADD_FAILURE() << "no refusal for " << data;
    } catch (const Refusal& r) {
      EXPECT_EQ(r.status(), 400);
      EXPECT_EQ(std::string(r.what()), message);
    }
  }
}

}  // namespace
}  // namespace quilby
