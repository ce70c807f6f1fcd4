#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/mapped_csv.h"
#include "io_test_support.h"
#include "shell/refusal.h"

namespace quilby {
namespace {

ColumnLayout layout(const Json& map) { return column_layout_from_json(map); }

const Json kBankLayout = {{"date", "Posted Date"}, {"description", "Description"}, {"amount_in", "Money In"},
                          {"amount_out", "Money Out"}, {"category", "Category"},   {"reference", "Ref"},
                          {"memo", "Notes"}};

ImportRow mapped_row(std::string type, std::string date, std::string num, std::string name, std::string memo,
                     std::string account, Cents amount) {
  return ImportRow{std::move(type), std::move(date), std::move(num), std::move(name),
                   std::move(memo), std::move(account), "Account in this file", "",
                   amount, false, std::nullopt};
}

TEST(MappedCsv, ReadsRowsAndListsTheOnesItCannot) {
  const ImportRows got = parse_mapped_csv(test::fixture("bank_mapped.csv"), layout(kBankLayout));
  EXPECT_EQ(got.source, "mapped");
  EXPECT_EQ(got.headers,
            (std::vector<std::string>{"Posted Date", "Description", "Money In", "Money Out", "Category", "Ref", "Notes"}));
  const std::vector<ImportRow> expected = {
      mapped_row("Check", "2024-01-05", "1001", "HOME DEPOT, #123", "line one\r\nline two", "Repairs", 4510),
      mapped_row("Deposit", "2024-01-06", "", "Jane Tenant", "", "Security Deposit", 120000),
      mapped_row("Check", "2024-01-09", "", "Refund", "", "Repairs", 4510),
  };
  EXPECT_EQ(got.rows, expected);
  const std::vector<BadRow> bad = {
      {5, "no such date '02/30/2024' \xE2\x80\x94 check the date format"},
      {6, "both money-in and money-out are filled"},
      {7, "no amount"},
  };
  EXPECT_EQ(got.bad, bad);
  EXPECT_EQ(got.possible_deposits, std::vector<std::string>{"2024-01-06  Jane Tenant  +1,200.00"});
}

TEST(MappedCsv, SingleAmountColumnFlipAndLabel) {
  const std::string data =
      "When,Who,Value,Segment\n2024-01-02,Shop,12.50,Unit 4\n2024-01-03,Blank,,\n2024-01-04,Zero,0.00,\n"
      "2024-01-05,Bad,12x,\n";
  const ImportRows got = parse_mapped_csv_data(
      data, layout({{"date", "When"}, {"description", "Who"}, {"amount", "Value"}, {"property", "Segment"},
                    {"date_format", "ymd"}, {"flip", true}, {"bank_label", "Visa"}}));
  ASSERT_EQ(got.rows.size(), 1u);
  EXPECT_EQ(got.rows[0], (ImportRow{"Check", "2024-01-02", "", "Shop", "", "Uncategorized", "Visa", "Unit 4",
                                    1250, false, std::nullopt}));
  const std::vector<BadRow> bad = {{3, "blank amount"}, {4, "zero amount"}, {5, "unreadable amount '12x'"}};
  EXPECT_EQ(got.bad, bad);
}

TEST(MappedCsv, WindowsEncodedFileKeepsItsCharacters) {
  const ImportRows got = parse_mapped_csv(test::fixture("bank_mapped_cp1252.csv"),
                                          layout({{"date", "Date"}, {"description", "Payee"}, {"amount", "Amount"},
                                                  {"date_format", "dmy"}}));
  ASSERT_EQ(got.rows.size(), 1u) << ::testing::PrintToString(got.bad);
  EXPECT_EQ(got.rows[0].name, "Caf\xC3\xA9 \xE2\x80\x9CNoir\xE2\x80\x9D");
  EXPECT_EQ(got.rows[0].date, "2024-01-07");
  EXPECT_EQ(got.rows[0].amount, 450);
}

TEST(MappedCsv, RefusesALayoutTheFileDoesNotFit) {
  const std::string data = "Date,Payee,Amount\n1/2/2024,A,1\n";
  const std::pair<Json, std::string> cases[] = {
      {{{"date", "Date"}, {"description", "Payee"}, {"amount", "Sum"}}, "The file has no column named \"Sum\"."},
      {{{"description", "Payee"}, {"amount", "Amount"}}, "Choose the column that holds the date."},
      {{{"date", "Date"}, {"amount", "Amount"}}, "Choose the column that holds the description or payee."},
      {{{"date", "Date"}, {"description", "Payee"}, {"memo", ""}},
       "Choose the amount column, or the money-in and money-out columns."},
  };
  for (const auto& [map, message] : cases) {
    try {
      parse_mapped_csv_data(data, layout(map));
      ADD_FAILURE() << "no refusal for " << map.dump();
    } catch (const Refusal& r) {
      EXPECT_EQ(r.status(), 400);
      EXPECT_EQ(std::string(r.what()), message);
    }
  }
}

TEST(ColumnLayout, ReadsTheObjectAndRefusesWrongTypes) {
  const ColumnLayout read = layout({{"date", " Date "}, {"flip", false}, {"bank_label", ""}, {"account_id", 3}});
  EXPECT_EQ(read.column("date"), "Date");
  EXPECT_EQ(read.date_format, "mdy");
  EXPECT_EQ(read.bank_label, "Account in this file");
  for (const Json& bad : {Json::array(), Json("x"), Json{{"date", 5}}, Json{{"flip", "yes"}}}) {
    try {
      layout(bad);
      ADD_FAILURE() << "no refusal for " << bad.dump();
    } catch (const Refusal& r) {
      EXPECT_EQ(r.status(), 400);
      EXPECT_STREQ(r.what(), "Invalid column map.");
    }
  }
}

TEST(CsvPreview, GivesTheHeaderAndTheFirstNonBlankRows) {
  const CsvPreview preview = read_csv_preview(test::fixture("bank_mapped.csv"), 3);
  EXPECT_EQ(preview.headers.size(), 7u);
  EXPECT_EQ(preview.headers[1], "Description");
  ASSERT_EQ(preview.rows.size(), 3u);
  EXPECT_EQ(preview.rows[2][1], "Bad date");  // the blank row is passed over
  EXPECT_EQ(read_csv_preview(test::fixture("bank_mapped.csv")).rows.size(), 6u);
  EXPECT_TRUE(read_csv_preview_data("").headers.empty());
}

}  // namespace
}  // namespace quilby
