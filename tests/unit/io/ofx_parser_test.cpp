/*
 * Checks the reading of OFX statements, in the older form with unclosed tags as well as in XML.
 * Fixture files cover whole statements, and short inline texts cover single fields and account
 * labels. Each transaction becomes a cleared row whose split is the label of its account, whose
 * amount is unsigned cents and whose type gives the direction. Transactions that yield no row are
 * either reported as bad or skipped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/ofx_parser.h"
#include "io_test_support.h"

namespace quilby {
namespace {

// The statement gives no category, so the account is "Uncategorized" in all expected rows, and
// cleared is true.
ImportRow ofx_row(std::string type, std::string date, std::string num, std::string name, std::string memo,
                  std::string split, Cents amount, std::string fitid) {
  return ImportRow{std::move(type), std::move(date),  std::move(num), std::move(name), std::move(memo),
                   "Uncategorized", std::move(split), "",             amount,          true,
                   std::move(fitid)};
}

TEST(Ofx, ReadsTheUnclosedTagForm) {
  const ImportRows got = parse_ofx(test::fixture("statement_v1.ofx"));
  EXPECT_EQ(got.source, "ofx");
  const std::string label = "Checking ...6789";
  const std::vector<ImportRow> expected = {
      ofx_row("Check", "2024-01-05", "1001", "HOME DEPOT & CO", "Faucet", label, 4510, "2024010501"),
      ofx_row("Deposit", "2024-01-15", "", "Rent January", "Rent January", label, 120000, "2024011501"),
      ofx_row("Check", "2024-01-16", "", "Transfer", "", label, 50000, "2024011601"),
  };
  EXPECT_EQ(got.rows, expected);
}

TEST(Ofx, ReadsTheXmlFormOfACardStatement) {
  const ImportRows got = parse_ofx(test::fixture("statement_v2.qfx"));
  // The date "2024" is too short to hold a day and is kept as it stands. The account number has
  // just four digits, so its label has no dots in front.
  const std::vector<ImportRow> expected = {
      ofx_row("Check", "2024-02-03", "", "Caf\xC3\xA9 \xC3\xA9toile", "Card 4111", "4111", 1250, "A1"),
      ofx_row("Deposit", "2024", "", "Cashback", "Cashback", "4111", 300, "A2"),
  };
  EXPECT_EQ(got.rows, expected);
}

TEST(Ofx, CdataValuesAreReadAsTheyStand) {
  const ImportRows got = parse_ofx(test::fixture("cdata_names.qfx"));
  const std::string label = "Savings ...3040";
  // Inside CDATA an angle bracket opens no tag and &amp; is not decoded, in contrast to the plain
  // NAME value tested in TransactionFields.
  const std::vector<ImportRow> expected = {
      ofx_row("Check", "2024-03-01", "", "EFTPOS WDL ALDI STORE", "Card xx1234 <Value Date: 01/03/2024>", label, 5420,
              "C1"),
      ofx_row("Deposit", "2024-03-02", "", "Tom & Jerry &amp; Co", "", label, 15000, "C2"),
  };
  EXPECT_EQ(got.rows, expected);
}

TEST(Ofx, EachRowTakesTheAccountOfItsOwnStatement) {
  const ImportRows got = parse_ofx(test::fixture("two_accounts.ofx"));
  // One file holds three accounts, so a label taken once for the whole file would put rows under
  // the wrong one.
  const std::vector<ImportRow> expected = {
      ofx_row("Deposit", "2024-01-31", "", "Interest", "", "Savings ...3333", 125, "S1"),
      ofx_row("Check", "2024-01-05", "1001", "Home Depot", "", "Checking ...6666", 4510, "K1"),
      ofx_row("Check", "2024-01-10", "", "To savings", "", "Checking ...6666", 50000, "K2"),
      ofx_row("Check", "2024-01-12", "", "Streaming", "", "...4444", 1999, "V1"),
  };
  EXPECT_EQ(got.rows, expected);
}

TEST(Ofx, GroupedAndDecimalCommaAmountsAndUnreadableOnesReported) {
  const ImportRows got = parse_ofx(test::fixture("european_amounts.ofx"));
  std::vector<std::pair<std::string, Cents>> amounts;
  for (const auto& r : got.rows) amounts.emplace_back(r.fitid.value_or(""), r.type == "Check" ? -r.amount : r.amount);
  // E4 is -2.500 read as two thousand five hundred, hence -250000 cents; as a decimal point it
  // would have been -250.
  const std::vector<std::pair<std::string, Cents>> expected = {
      {"E1", -100660}, {"E2", 100660}, {"E3", -1320}, {"E4", -250000}, {"E5", 123400}};
  EXPECT_EQ(amounts, expected);  // -2.500 follows the file's decimal comma
  const std::vector<BadRow> bad = {{14, "unreadable amount '-12,3,4'"}, {15, "blank amount"}};
  EXPECT_EQ(got.bad, bad);
  EXPECT_EQ(got.rows[0].split, "Checking ...3000");
}

TEST(Ofx, AccountLabels) {
  // A longer number is cut to its last four digits, a short one such as 12 is shown whole, and
  // without a number even a known type gives the general label.
  const std::pair<std::string, std::string> cases[] = {
      {"<BANKACCTFROM><ACCTID>123456789<ACCTTYPE>CHECKING</BANKACCTFROM>", "Checking ...6789"},
      {"<BANKACCTFROM><ACCTTYPE>MONEYMRKT<ACCTID>12</BANKACCTFROM>", "Moneymrkt 12"},
      {"<BANKACCTFROM><ACCTTYPE>SAVINGS</BANKACCTFROM>", "OFX Account"},
      {"<ccacctfrom><acctid>  5555444433332222  </acctid></ccacctfrom>", "...2222"},
      {"", "OFX Account"},
  };
  for (const auto& [account, label] : cases) {
    const std::string data = "<OFX>" + account + "<STMTTRN><TRNAMT>-1<DTPOSTED>20240101</STMTTRN></OFX>";
    const ImportRows got = parse_ofx_data(data);
    ASSERT_EQ(got.rows.size(), 1u) << data;
    EXPECT_EQ(got.rows[0].split, label) << data;
  }
}

TEST(Ofx, TransactionFields) {
  // A transaction that gives no row comes back as a default ImportRow, so the checks for an empty
  // type below mean that it was skipped.
  const auto first = [](const std::string& body) {
    const ImportRows got = parse_ofx_data("HEADER\n<OFX>\n<STMTTRN>\n" + body + "\n</STMTTRN>\n</OFX>\n");
    return got.rows.empty() ? ImportRow{} : got.rows[0];
  };
  EXPECT_EQ(first("<TRNAMT>-1<DTPOSTED>20240105120000.000[-5:EST]").date, "2024-01-05");
  EXPECT_EQ(first("<TRNAMT>-1<DTPOSTED>202401").date, "202401");
  // A check number of 0 counts as none, and the reference number does not step in for it.
  EXPECT_EQ(first("<TRNAMT>-1<CHECKNUM>0<REFNUM>77").num, "");
  EXPECT_EQ(first("<TRNAMT>-1<REFNUM>77").num, "77");
  EXPECT_EQ(first("<TRNAMT>-1<PAYEE>Corner Shop<MEMO>m").name, "Corner Shop");
  // Named and numeric entities are decoded, but an unknown one and one without its semicolon stay
  // as text.
  EXPECT_EQ(first("<TRNAMT>-1<NAME>A &lt;B&gt; &#x41;&#66; &bogus; &amp").name, "A <B> AB &bogus; &amp");
  EXPECT_EQ(first("<trnamt>-1,234.56").amount, 123456);
  // 1,006 is 1.006 and rounds to 101 cents. Read as grouping it would be 100600.
  EXPECT_EQ(first("<TRNAMT>1,006").amount, 101);  // a lone mark is OFX's decimal point
  EXPECT_EQ(first("<TRNAMT>0,500").amount, 50);
  EXPECT_EQ(first("<TRNAMT>1.5E2").amount, 15000);
  EXPECT_EQ(first("<TRNAMT>  -0.004  ").type, "");  // rounds to zero: skipped
  EXPECT_EQ(first("<TRNAMT>nan").type, "");
}

TEST(Ofx, FilesWithoutStatementsGiveNoRows) {
  // Text cut off inside a transaction or even inside a tag must end quietly with no rows, not with
  // an exception.
  for (const std::string data : {"", "OFXHEADER:100\n", "<OFXHEADER>", "<OFX><STMTTRN>", "<OFX><STMTTRN><TRNAMT"}) {
    EXPECT_TRUE(parse_ofx_data(data).rows.empty()) << data;
  }
}

}  // namespace
}  // namespace quilby
