/*
 * Checks the small converters that the importers are built on: amounts, dates and decimals from
 * text, account types guessed from names, class names, header keys and the JSON text of a row.
 * Amounts end up as whole cents, rounded from exact decimal digits. The CSV converters throw a
 * Refusal that quotes the text they could not read, while the decimal parser returns nullopt. The
 * last tests compare JSON written by hand with what the JSON library gives for the same value.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/refusal.h"
#include "io/account_guess.h"
#include "io/csv_values.h"
#include "io/decimal_text.h"
#include "io/import_json_text.h"
#include "io/import_row.h"
#include "io/mapped_csv.h"
#include "io/qb_register.h"

namespace quilby {
namespace {

struct AmountCase {
  std::string text;
  std::optional<Cents> cents;  // nullopt: blank
  std::string error;           // non-empty: the refusal expected
};

TEST(ParseCsvAmount, ReadsBankNotations) {
  // Parentheses, a leading minus and a trailing minus each mean negative, but two of them together
  // are refused. Blank text gives nullopt, which keeps it apart from a real zero. Half a cent
  // rounds away from zero, so 0.005 gives 1 and -0.005 gives -1, while 0.0049 gives 0. The
  // 20-digit number does not fit into 64-bit cents and counts as unreadable.
  const AmountCase cases[] = {
      {"(1,234.56)", -123456, ""},   {"12.00-", -1200, ""},       {"\xE2\x82\xAC 5", 500, ""},
      {"$1,200", 120000, ""},        {"\xC2\xA3-3.50", -350, ""}, {"+7", 700, ""},
      {".5", 50, ""},                {"-(2)", std::nullopt, "unreadable amount '-(2)'"},
      {"  ", std::nullopt, ""},      {"", std::nullopt, ""},      {"1.2.3", std::nullopt, "unreadable amount '1.2.3'"},
      {"12abc", std::nullopt, "unreadable amount '12abc'"},      {"--5", std::nullopt, "unreadable amount '--5'"},
      {"1e3", std::nullopt, "unreadable amount '1e3'"},          {"0.005", 1, ""},
      {"-0.005", -1, ""},            {"0.0049", 0, ""},           {"1 234.5", 123450, ""},
      {"99999999999999999999", std::nullopt, "unreadable amount '99999999999999999999'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text '" + c.text + "'");
    if (!c.error.empty()) {
      try {
        parse_csv_amount(c.text);
        ADD_FAILURE() << "no refusal";
      } catch (const Refusal& r) {
        EXPECT_EQ(r.status(), 400);
        EXPECT_EQ(std::string(r.what()), c.error);
      }
      // A refused case has no value to compare, and the call below would throw out of the test.
      continue;
    }
    EXPECT_EQ(parse_csv_amount(c.text), c.cents);
  }
}

TEST(ParseCsvAmount, TheChosenDecimalMarkDecidesAndBadGroupingIsRefused) {
  struct Case {
    std::string text;
    char decimal;
    std::optional<Cents> cents;  // nullopt: unreadable
  };
  // The mark that is not the decimal one may only group digits. With a decimal comma 1.234 is
  // 1,234.00, so 123400 cents. Groups of two pass in 12,34,567.00 because the last group has three
  // digits, while 1,2345 fails. A group needs a real number before it, so ",123" and "0,500" are
  // refused and not taken for 123 or 500.
  const Case cases[] = {
      {"13,20", ',', 1320},       {"1.234,56", ',', 123456},   {"-1 234,5", ',', -123450},
      {"1'234.50", '.', 123450},  {"1.234", ',', 123400},      {"12,34,567.00", '.', 123456700},
      {"13,20", '.', std::nullopt}, {"13.20", ',', std::nullopt}, {"1,2345", '.', std::nullopt},
      {",123", '.', std::nullopt},  {"0,500", '.', std::nullopt}, {"1.234,56", '.', std::nullopt},
      {"1,234,5", ',', std::nullopt}, {"(2,50)", ',', -250},    {"2,50-", ',', -250},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text '" + c.text + "' decimal " + c.decimal);
    if (c.cents) {
      EXPECT_EQ(parse_csv_amount(c.text, c.decimal), c.cents);
      continue;
    }
    try {
      parse_csv_amount(c.text, c.decimal);
      ADD_FAILURE() << "no refusal";
    } catch (const Refusal& r) {
      EXPECT_EQ(std::string(r.what()), "unreadable amount '" + c.text + "'");
    }
  }
}

struct DateCase {
  std::string text, order, expected, error;
};

TEST(ParseCsvDate, ReadsEachOrderAndExplainsFailures) {
  // An unknown order is read as mdy, and a time after a space or a T is cut off. Month names may
  // be short or full, in either case, but two letters are too few. The two errors differ:
  // "unreadable" means the text lacks the form of a date, "no such date" that its parts were read
  // but the day does not exist, as with 29 February in 2023.
  const DateCase cases[] = {
      {"31.12.24", "dmy", "2024-12-31", ""},
      {"2024-12-31T10:00", "ymd", "2024-12-31", ""},
      {" 1/5/2024 09:30 ", "mdy", "2024-01-05", ""},
      {"1/5/2024", "anything", "2024-01-05", ""},
      {"02/30/2024", "mdy", "", "no such date '02/30/2024' \xE2\x80\x94 check the date format"},
      {"", "mdy", "", "blank date"},
      {"2024/01", "ymd", "", "unreadable date '2024/01'"},
      {"1/2/3/4", "mdy", "", "unreadable date '1/2/3/4'"},
      {"Jan 5 2024", "mdy", "", "unreadable date 'Jan 5 2024'"},
      {"1//2024", "mdy", "", "unreadable date '1//2024'"},
      {"29.02.23", "dmy", "", "no such date '29.02.23' \xE2\x80\x94 check the date format"},
      {"23-Jan-15", "d-mon-y", "2015-01-23", ""},
      {"5 SEPT 2015 10:30", "d-mon-y", "2015-09-05", ""},
      {"1/december/2015", "d-mon-y", "2015-12-01", ""},
      {"23-Ja-15", "d-mon-y", "", "unreadable date '23-Ja-15'"},
      {"23-Jan-15-x", "d-mon-y", "", "unreadable date '23-Jan-15-x'"},
      {"31-Feb-15", "d-mon-y", "", "no such date '31-Feb-15' \xE2\x80\x94 check the date format"},
      {"20200131", "yyyymmdd", "2020-01-31", ""},
      {"20200131T235959", "yyyymmdd", "2020-01-31", ""},
      {"2020013", "yyyymmdd", "", "unreadable date '2020013'"},
      {"20201301", "yyyymmdd", "", "no such date '20201301' \xE2\x80\x94 check the date format"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text '" + c.text + "' order " + c.order);
    if (!c.error.empty()) {
      try {
        parse_csv_date(c.text, c.order);
        ADD_FAILURE() << "no refusal";
      } catch (const Refusal& r) {
        EXPECT_EQ(r.status(), 400);
        EXPECT_EQ(std::string(r.what()), c.error);
      }
      continue;
    }
    EXPECT_EQ(parse_csv_date(c.text, c.order), c.expected);
  }
}

TEST(DecimalCents, IsExactWhereBinaryFloatingPointIsNot) {
  // As a double, 1.005 lies just below its decimal value and would round to 100; the exact digits
  // give 101. 9007199254740993 is 2^53 + 1, which a double cannot hold. A huge exponent must be
  // harmless on zero and give nullopt on 1, whose value would overflow.
  const std::pair<std::string, std::optional<Cents>> cases[] = {
      {"0.1", 10},          {"1.005", 101},          {"-1.005", -101},       {"45.099999999999994", 4510},
      {"1.2345E+3", 123450}, {"5e-3", 1},             {"0e999999999", 0},     {"1e999999999", std::nullopt},
      {"12.", 1200},        {".", std::nullopt},     {"- 1", std::nullopt},  {"1,0", std::nullopt},
      {"9007199254740993.01", 900719925474099301},
  };
  for (const auto& [text, cents] : cases)
    EXPECT_EQ(detail::parse_decimal_cents(text, true), cents) << "text '" << text << "'";
}

TEST(GuessAcctType, UsesTheLastPartOfTheName) {
  // Only the part after the last colon counts, so Mortgage:Maple St is an expense although
  // Mortgage alone is a liability. In Bank Loan both words would fit, and the asset word wins. A
  // name that matches nothing, even an empty one, is an expense.
  const std::pair<std::string, std::string> cases[] = {
      {"Operating Checking", "asset"},   {"Assets:Petty Cash", "asset"},   {"CD 12 month", "asset"},
      {"Visa Credit Card", "liability"}, {"Loans:Mortgage", "liability"},  {"Mortgage:Maple St", "expense"},
      {"Bank Loan", "asset"},
      {"Rent Received", "income"},       {"Security Deposit", "income"},   {"Repairs", "expense"},
      {"Checking:Repairs", "expense"},   {"RECORD", "expense"},            {"", "expense"},
  };
  for (const auto& [name, type] : cases) EXPECT_EQ(guess_acct_type(name), type) << "name '" << name << "'";
}

TEST(NormalizeQbClass, GivesTheLastPart) {
  EXPECT_EQ(normalize_qb_class("Company:Building A:Unit 4"), "Unit 4");
  EXPECT_EQ(normalize_qb_class("  Maple St  "), "Maple St");
  EXPECT_EQ(normalize_qb_class(""), "");
  // The part after the last colon is empty, and the result does not fall back to A.
  EXPECT_EQ(normalize_qb_class("A:"), "");
}

TEST(CsvHeaderKey, TrimsAndLowerCases) {
  // Lower-casing goes beyond ASCII: the bytes C3 9C become C3 BC. The empty last cell still
  // counts, which is why the key ends in a bar. The literals are split because B and b would be
  // read as part of the hex escape.
  EXPECT_EQ(csv_header_key({" Posted Date", "DESCRIPTION ", "Betrag \xC3\x9C" "BER", ""}),
            "posted date|description|betrag \xC3\xBC" "ber|");
  EXPECT_EQ(csv_header_key({}), "");
}

}  // namespace
}  // namespace quilby

namespace quilby {
namespace {

// The text in more goes into the object as it is, so it must be valid JSON members that start with
// a comma.
std::string import_row_text(const ImportRow& row, std::string_view more = {}) {
  std::string out;
  append_import_row_json(out, row, more);
  return out;
}

TEST(ImportRowJson, CarriesTheAmountAsANumberAndTheFitidOnlyForOfxRows) {
  ImportRow row{"Check", "2024-01-05", "1001", "HOME DEPOT", "", "Repairs", "Checking", "", -4510, true, std::nullopt};
  // -4510 cents appear as the number -45.1, and with no fitid the key is left out altogether and
  // not written as null.
  EXPECT_EQ(import_row_text(row),
            R"({"type":"Check","date":"2024-01-05","num":"1001","name":"HOME DEPOT","memo":"","account":"Repairs",)"
            R"("split":"Checking","property":"","amount":-45.1,"cleared":true})");
  row.fitid = "A1";
  EXPECT_EQ(Json::parse(import_row_text(row, R"(,"suggest_matches":3)"))["fitid"], "A1");
  EXPECT_EQ(Json::parse(import_row_text(row, R"(,"suggest_matches":3)"))["suggest_matches"], 3);
}

// The text written directly is the text the JSON library writes for the same value.
TEST(ImportRowJson, TextIsWhatTheLibraryWrites) {
  // The length of 7 is needed to keep the text after the NUL, where a plain literal would stop.
  // The last but one holds bytes that are not valid UTF-8.
  const std::vector<std::string> texts = {
      "", "plain", "quote \" and \\ back", "tab\tline\nfeed\r\b\f", std::string("nul\0mid", 7), "\x01\x1f\x7f",
      "caf\xC3\xA9 \xE2\x82\xAC", "bad \xC3 utf-8 \xFF", "slash / stays"};
  for (const std::string& text : texts) {
    std::string out;
    append_json_string(out, text);
    // With the replace handler the library puts U+FFFD in place of invalid bytes, where its
    // default would throw, so append_json_string has to do the same.
    EXPECT_EQ(out, Json(text).dump(-1, ' ', false, Json::error_handler_t::replace)) << text;
  }
  // Covers zero, single cents, trailing zeros and both ends of the allowed range, where the digits
  // written by hand could differ from the library's number format.
  for (const Cents cents : {Cents{0}, Cents{1}, Cents{-1}, Cents{10}, Cents{-4510}, Cents{100}, Cents{123456789},
                            Cents{-100000000000}, MAX_AMOUNT_CENTS, -MAX_AMOUNT_CENTS, Cents{700000000000001}}) {
    std::string out;
    append_json_amount(out, cents);
    EXPECT_EQ(out, from_cents(cents).dump()) << cents;
  }
}

}  // namespace
}  // namespace quilby
