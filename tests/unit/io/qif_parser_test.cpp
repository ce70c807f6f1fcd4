/*
 * Checks the reading of QIF files, in which each line starts with a letter for its field and a
 * caret ends the record. The parser takes a date order, or "auto" to work it out from the dates in
 * the file, and reports the order used and whether it was in doubt. Records become ImportRows with
 * positive amounts, whose type gives the direction, and a record with splits gives one row for
 * each. A file that holds only investment data is refused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/refusal.h"
#include "io/qif_parser.h"
#include "io_test_support.h"

namespace quilby {
namespace {

// Leaves the property empty; the test for classes sets it afterwards.
ImportRow qif_row(std::string type, std::string date, std::string num, std::string name, std::string memo,
                  std::string account, std::string split, Cents amount, bool cleared) {
  return ImportRow{std::move(type),    std::move(date),  std::move(num), std::move(name), std::move(memo),
                   std::move(account), std::move(split), "",             amount,          cleared,
                   std::nullopt};
}

TEST(Qif, DecidesDayMonthFromTheData) {
  const ImportRows got = parse_qif(test::fixture("bank_dmy.qif"), "auto");
  EXPECT_EQ(got.source, "qif");
  // A number above 12 can only be a day: 25 March settles the order for the file, so the other
  // date, whose parts fit both orders, is read as 4 March.
  EXPECT_EQ(got.date_format, "dmy");
  EXPECT_FALSE(got.date_ambiguous);
  const std::vector<ImportRow> expected = {
      qif_row("Check", "2024-03-25", "1001", "Home Depot", "Faucet", "Repairs", "QIF Bank Account", 4510, true),
      qif_row("Deposit", "2024-03-04", "", "Jane Tenant", "", "Rental Income", "QIF Bank Account", 120000, false),
  };
  EXPECT_EQ(got.rows, expected);
}

TEST(Qif, DateOrderAndDateForms) {
  struct Case {
    std::string dates;  // D lines
    std::string order;
    std::string format;
    bool ambiguous;
    std::vector<std::string> expected;
  };
  // With "auto", 04/03 alone fits both orders, so mdy is used and flagged. Adding 04/13 settles it
  // and clears the flag. 13/04 next to 04/13 contradict each other: mdy is used, flagged again,
  // and 13/04 stays as written. A chosen order is not flagged, and a date that starts with the
  // year ignores it. Text that gives no real date, such as 2/30/2024 or Jan 5, is passed on
  // unchanged.
  const Case cases[] = {
      {"D04/03/2024\n", "auto", "mdy", true, {"2024-04-03"}},
      {"D04/13/2024\nD04/03/2024\n", "auto", "mdy", false, {"2024-04-13", "2024-04-03"}},
      {"D13/04/2024\nD04/13/2024\n", "auto", "mdy", true, {"13/04/2024", "2024-04-13"}},
      {"D04/03/2024\n", "dmy", "dmy", false, {"2024-03-04"}},
      {"D1/5'24\n", "auto", "mdy", true, {"2024-01-05"}},
      {"D1/ 5/24\n", "mdy", "mdy", false, {"2024-01-05"}},
      {"D12/31/99\n", "mdy", "mdy", false, {"1999-12-31"}},
      {"D2024-03-05\n", "dmy", "dmy", false, {"2024-03-05"}},
      {"D2/30/2024\n", "mdy", "mdy", false, {"2/30/2024"}},
      {"DJan 5\n", "mdy", "mdy", false, {"Jan 5"}},
  };
  for (const auto& c : cases) {
    std::string data = "!Type:Bank\n";
    std::size_t k = 0;
    // Wraps each D line in a record of its own with an amount and a closing caret. Each must end
    // in a newline: find would otherwise return npos, and npos + 1 sets the position back to 0, so
    // the loop would not end.
    for (std::size_t at = 0; at < c.dates.size(); ++k) {
      const std::size_t end = c.dates.find('\n', at);
      data += c.dates.substr(at, end - at + 1) + "T-1.00\n^\n";
      at = end + 1;
    }
    const ImportRows got = parse_qif_data(data, c.order);
    SCOPED_TRACE(data);
    EXPECT_EQ(got.date_format, c.format);
    EXPECT_EQ(got.date_ambiguous, c.ambiguous);
    std::vector<std::string> dates;
    for (const auto& r : got.rows) dates.push_back(r.date);
    EXPECT_EQ(dates, c.expected);
  }
}

TEST(Qif, SplitsGiveOneRowEach) {
  const ImportRows got = parse_qif(test::fixture("split.qif"), "auto");
  const std::string bank = "Operating Checking";
  // The three rows share date, number, name and cleared flag, and their amounts of 100.00, 150.00
  // and 50.00 make up the whole check of 300.00.
  const std::vector<ImportRow> expected = {
      qif_row("Check", "2024-01-05", "1003", "Acme Supply", "Paper", "Supplies", bank, 10000, true),
      qif_row("Check", "2024-01-05", "1003", "Acme Supply", "January order", "Repairs:Plumbing", bank, 15000, true),
      qif_row("Check", "2024-01-05", "1003", "Acme Supply", "Transfer out", "Savings", bank, 5000, true),
  };
  EXPECT_EQ(got.rows, expected);
}

TEST(Qif, ClassAfterTheSlashBecomesTheProperty) {
  const ImportRows got = parse_qif(test::fixture("classes.qif"), "auto");
  const std::string bank = "QIF Bank Account";
  // Takes the row by value, so the changed copy can be returned and qif_row needs no further
  // parameter.
  const auto with_property = [](ImportRow row, std::string property) {
    row.property = std::move(property);
    return row;
  };
  // The class is cut off the category but a subcategory stays, as in Bills:Cell Phone. Both rows
  // of the split carry the class, and a record without one has an empty property.
  const std::vector<ImportRow> expected = {
      with_property(qif_row("Check", "2024-01-05", "", "Verizon", "", "Bills:Cell Phone", bank, 4500, false),
                    "Rental A"),
      with_property(qif_row("Check", "2024-01-06", "", "Acme", "", "Repairs", bank, 20000, false), "Maple St"),
      with_property(qif_row("Check", "2024-01-06", "", "Acme", "", "Savings", bank, 10000, false), "Maple St"),
      qif_row("Deposit", "2024-01-07", "", "Jane Tenant", "", "Rent Received", bank, 120000, false),
  };
  EXPECT_EQ(got.rows, expected);
}

TEST(Qif, AmountsNamesAndCategories) {
  const ImportRows got = parse_qif_data(
      "!Type:CCard\r\nD1/2/2024\r\nU(45.10)\r\nMCoffee\r\nN0\r\n^\r\n"
      "D1/3/2024\r\nT$1,000.00\r\nPRefund\r\nL[ ]\r\n^\r\nD1/4/2024\r\nTabc\r\n^\r\n",
      "mdy");
  // The first record has only a U amount, whose parentheses mean money out, and no payee, so its
  // memo also serves as the name; N0 gives an empty number. In the second the bracketed account is
  // blank, which leaves it uncategorized. The third is dropped because its amount is unreadable.
  const std::vector<ImportRow> expected = {
      qif_row("Check", "2024-01-02", "", "Coffee", "Coffee", "Uncategorized", "QIF Bank Account", 4510, false),
      qif_row("Deposit", "2024-01-03", "", "Refund", "", "Uncategorized", "QIF Bank Account", 100000, false),
  };
  EXPECT_EQ(got.rows, expected);
}

TEST(Qif, WindowsEncodedFileIsRead) {
  const ImportRows got = parse_qif(test::fixture("cp1252.qif"), "auto");
  ASSERT_EQ(got.rows.size(), 1u);
  // The curly apostrophe and the accented letter must come out as UTF-8.
  EXPECT_EQ(got.rows[0].name, "Joe\xE2\x80\x99s Caf\xC3\xA9");
  EXPECT_EQ(got.rows[0].amount, 1250);
}

TEST(Qif, InvestmentOnlyFileIsRefusedAndAnEmptyCashSectionIsNot) {
  try {
    parse_qif(test::fixture("investment.qif"), "auto");
    FAIL() << "no refusal";
  } catch (const Refusal& r) {
    EXPECT_EQ(r.status(), 400);
    EXPECT_STREQ(r.what(),
                 "This looks like an investment QIF (!Type:Invst), which is not supported. Only bank, "
                 "credit-card, and cash account types can be imported.");
  }
  EXPECT_TRUE(parse_qif_data("!Type:Bank\n", "auto").rows.empty());
  // One cash section is enough to have the file accepted, and the record of the investment section
  // must still not turn into a row.
  EXPECT_TRUE(parse_qif_data("!Type:Invst\nT-5\n^\n!Type:Bank\n", "auto").rows.empty());
  EXPECT_TRUE(parse_qif_data("", "auto").rows.empty());
}

}  // namespace
}  // namespace quilby
