/*
 * Checks the import of bank CSV files whose columns the user has assigned. A JSON map becomes a
 * ColumnLayout, and the parser uses it to turn each line into an ImportRow or, when a value cannot
 * be read, into a BadRow with its line number and reason. A layout that does not fit the file is
 * refused as a whole with a Refusal instead. The preview functions read the header and first rows
 * of the same files without a layout.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/refusal.h"
#include "io/mapped_csv.h"
#include "io_test_support.h"

namespace quilby {
namespace {

// Throws a Refusal on a malformed map, so the tests that expect one call it inside their try
// block.
ColumnLayout layout(const Json& map) { return column_layout_from_json(map); }

const Json kBankLayout = {{"date", "Posted Date"}, {"description", "Description"}, {"amount_in", "Money In"},
                          {"amount_out", "Money Out"}, {"category", "Category"},   {"reference", "Ref"},
                          {"memo", "Notes"}};

// Fills in what the parser gives when the layout maps no property and sets no bank label: the
// default label as split, an empty property, not cleared and no fitid.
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
  // The amounts are positive in both directions, as the type alone tells money out (Check) from
  // money in (Deposit). A line break inside a quoted memo is kept as it stands.
  const std::vector<ImportRow> expected = {
      mapped_row("Check", "2024-01-05", "1001", "HOME DEPOT, #123", "line one\r\nline two", "Repairs", 4510),
      mapped_row("Deposit", "2024-01-06", "", "Jane Tenant", "", "Security Deposit", 120000),
      mapped_row("Check", "2024-01-09", "", "Refund", "", "Repairs", 4510),
  };
  EXPECT_EQ(got.rows, expected);
  // An unreadable line does not stop the import: the rows around it are still returned. The
  // escaped bytes are the UTF-8 form of a long dash.
  const std::vector<BadRow> bad = {
      {5, "no such date '02/30/2024' \xE2\x80\x94 check the date format"},
      {6, "both money-in and money-out are filled"},
      {7, "no amount"},
  };
  EXPECT_EQ(got.bad, bad);
  // The deposit is listed here in addition to its place in rows, so the list is a hint and takes
  // nothing away from the import.
  EXPECT_EQ(got.possible_deposits, std::vector<std::string>{"2024-01-06  Jane Tenant  +1,200.00"});
}

TEST(MappedCsv, SingleAmountColumnFlipAndLabel) {
  const std::string data =
      "When,Who,Value,Segment\n2024-01-02,Shop,12.50,Unit 4\n2024-01-03,Blank,,\n2024-01-04,Zero,0.00,\n"
      "2024-01-05,Bad,12x,\n";
  const ImportRows got = parse_mapped_csv_data(
      data, layout({{"date", "When"}, {"description", "Who"}, {"amount", "Value"}, {"property", "Segment"},
                    {"date_format", "ymd"}, {"flip", true}, {"bank_label", "Visa"}}));
  // Flip reverses the sign: the positive 12.50 would otherwise be a Deposit and here becomes a
  // Check of 1250 cents. With no category column the account is Uncategorized.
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
  // Windows-1252 holds the accented letter and each curly quote in one byte; the parser must hand
  // them on as UTF-8, which takes two and three bytes.
  EXPECT_EQ(got.rows[0].name, "Caf\xC3\xA9 \xE2\x80\x9CNoir\xE2\x80\x9D");
  EXPECT_EQ(got.rows[0].date, "2024-01-07");
  EXPECT_EQ(got.rows[0].amount, 450);
}

TEST(MappedCsv, DecimalCommaIsReadOnlyWhenChosenAndNeverMultipliesByAHundred) {
  const Json map = {{"date", "Buchungstag"}, {"description", "Verwendungszweck"}, {"amount", "Betrag"},
                    {"category", "Kategorie"}, {"date_format", "dmy"}};
  // Puts the sign back on the unsigned amounts, so that one number checks both size and direction.
  const auto amounts = [](const ImportRows& got) {
    std::vector<std::pair<std::string, Cents>> out;
    for (const auto& r : got.rows) out.emplace_back(r.name, r.type == "Check" ? -r.amount : r.amount);
    return out;
  };
  Json comma = map;
  comma["decimal_separator"] = ",";
  const ImportRows got = parse_mapped_csv(test::fixture("decimal_comma.csv"), layout(comma));
  // The literal is split after \xA4 because a hex escape takes in every hex digit that follows,
  // and the c of the name is one.
  EXPECT_EQ(amounts(got), (std::vector<std::pair<std::string, Cents>>{
                              {"B\xC3\xA4" "ckerei", -1320}, {"Miete", 123456}, {"Rund", -500}}));
  EXPECT_EQ(got.rows[1].account, "Rent received");
  // Under a decimal comma 13.20 is refused. Dropping its dot as a grouping mark would make it
  // 1,320.00, a hundred times too much.
  EXPECT_EQ(got.bad, (std::vector<BadRow>{{4, "unreadable amount '13.20'"}}));

  const ImportRows dot = parse_mapped_csv(test::fixture("decimal_comma.csv"), layout(map));
  EXPECT_EQ(amounts(dot), (std::vector<std::pair<std::string, Cents>>{{"Falsch", 1320}, {"Rund", -500}}));
  EXPECT_EQ(dot.bad, (std::vector<BadRow>{{2, "unreadable amount '-13,20'"}, {3, "unreadable amount '1.234,56'"}}));
}

TEST(MappedCsv, TabSeparatedFileWithBlankLinesAboveTheHeader) {
  const Json map = {{"date", "Date"}, {"description", "Description"}, {"amount", "Amount"}, {"date_format", "dmy"}};
  const ImportRows got = parse_mapped_csv(test::fixture("tab_blank_lines.csv"), layout(map));
  EXPECT_EQ(got.headers, (std::vector<std::string>{"Date", "Description", "Amount"}));
  // A tab inside a name stays part of its cell although the tab is also the separator, and so does
  // the comma in the first name.
  const std::vector<ImportRow> expected = {
      {"Check", "2024-01-05", "", "TAKEAWAY, THE", "", "Uncategorized", "Account in this file", "", 1250, false,
       std::nullopt},
      {"Deposit", "2024-01-06", "", "PAYROLL\tMARCH", "", "Uncategorized", "Account in this file", "", 250000, false,
       std::nullopt},
  };
  EXPECT_EQ(got.rows, expected);
  const CsvPreview preview = read_csv_preview(test::fixture("tab_blank_lines.csv"));
  EXPECT_EQ(preview.headers, got.headers);
  EXPECT_EQ(preview.rows.size(), 2u);
  try {
    // This layout names no amount column either, but the refusal is about the unknown name, so
    // that check comes before the one for missing choices.
    parse_mapped_csv(test::fixture("tab_blank_lines.csv"), layout({{"date", "Date"}, {"description", "Betrag"}}));
    ADD_FAILURE() << "no refusal";
  } catch (const Refusal& r) {
    EXPECT_STREQ(r.what(),
                 "The file has no column named \"Betrag\". Its columns are: \"Date\", \"Description\", \"Amount\".");
  }
}

TEST(MappedCsv, OneStrayWindowsByteGarblesOnlyItsOwnLine) {
  const ImportRows got = parse_mapped_csv(test::fixture("mixed_utf8.csv"),
                                          layout({{"date", "Date"}, {"description", "Description"}, {"amount", "Amount"}}));
  std::vector<std::string> names;
  for (const auto& r : got.rows) names.push_back(r.name);
  // All three names must come out intact. Reading the whole file as Windows-1252 because of one
  // stray byte would split each valid UTF-8 letter into two or more wrong characters.
  EXPECT_EQ(names, (std::vector<std::string>{"Caf\xC3\xA9 Noir", "Cr\xC3\xA8me Shop \xE2\x80\x93 Paris",
                                             "\xC3\x9C" "bersee \xE2\x82\xAC"}));
}

TEST(MappedCsv, MonthNameAndCompactDates) {
  const ImportRows named = parse_mapped_csv(
      test::fixture("named_dates.csv"), layout({{"date", "Transaction Date"}, {"description", "Narrative"},
                                                {"amount_out", "Debit"}, {"amount_in", "Credit"},
                                                {"date_format", "d-mon-y"}}));
  std::vector<std::string> dates;
  // The type is joined to the date so that one comparison also proves which of the Debit and
  // Credit columns was filled.
  for (const auto& r : named.rows) dates.push_back(r.date + " " + r.type);
  EXPECT_EQ(dates, (std::vector<std::string>{"2015-01-23 Check", "2015-09-05 Deposit", "2015-12-31 Check"}));
  EXPECT_TRUE(named.bad.empty()) << ::testing::PrintToString(named.bad);

  const ImportRows compact = parse_mapped_csv(
      test::fixture("compact_dates.csv"),
      layout({{"date", "BOOKDATE"}, {"description", "NAME"}, {"amount", "AMOUNT"}, {"date_format", "yyyymmdd"}}));
  dates.clear();
  for (const auto& r : compact.rows) dates.push_back(r.date);
  EXPECT_EQ(dates, (std::vector<std::string>{"2020-01-31", "2020-02-01"}));
  // The text has the right eight digits but names 30 February, so it is reported as a date that
  // does not exist and not as unreadable.
  EXPECT_EQ(compact.bad,
            (std::vector<BadRow>{{4, "no such date '20200230' \xE2\x80\x94 check the date format"}}));
}

TEST(MappedCsv, RefusesALayoutTheFileDoesNotFit) {
  const std::string data = "Date,Payee,Amount\n1/2/2024,A,1\n";
  // A braced list of pairs that start with a string becomes a JSON object. The last case maps memo
  // to an empty string, which does not stand in for an amount column. Missing choices are refused
  // when the file is parsed, not when the map is read: the ColumnLayout test below reads a map
  // without a date.
  const std::pair<Json, std::string> cases[] = {
      {{{"date", "Date"}, {"description", "Payee"}, {"amount", "Sum"}},
       "The file has no column named \"Sum\". Its columns are: \"Date\", \"Payee\", \"Amount\"."},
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
  // Names are trimmed, an empty bank label gives the default one, and a key that names no column,
  // such as account_id, does no harm.
  const ColumnLayout read = layout({{"date", " Date "}, {"flip", false}, {"bank_label", ""}, {"account_id", 3}});
  EXPECT_EQ(read.column("date"), "Date");
  EXPECT_EQ(read.date_format, "mdy");
  EXPECT_EQ(read.bank_label, "Account in this file");
  EXPECT_EQ(read.decimal_separator, '.');  // a layout saved before the choice existed
  EXPECT_EQ(layout({{"decimal_separator", ","}}).decimal_separator, ',');
  // The semicolon has the right type but is not an allowed mark, and it gets the same message as a
  // wrong type.
  for (const Json& bad : {Json::array(), Json("x"), Json{{"date", 5}}, Json{{"flip", "yes"}},
                          Json{{"decimal_separator", ";"}}, Json{{"decimal_separator", 1}}}) {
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
  // Without a row limit all six rows that are not blank fit in the preview.
  EXPECT_EQ(read_csv_preview(test::fixture("bank_mapped.csv")).rows.size(), 6u);
  EXPECT_TRUE(read_csv_preview_data("").headers.empty());
}

}  // namespace
}  // namespace quilby
