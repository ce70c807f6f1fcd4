/*
 * Checks the conversions between user-entered amounts, whole cents, JSON numbers and printed text,
 * along with the arithmetic that guards totals. Input goes through to_cents, which either gives
 * exact cents or throws a Refusal with status 400 and a sentence for the user. Sums use checked
 * helpers that refuse in the same way when 64 bits are not enough. The tests compare complete
 * sentences, so a change of wording in the code has to be repeated here.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "base/refusal.h"
#include "books/money.h"

namespace quilby {
namespace {

struct CentsCase {
  Json value;
  Cents expected;
};

// Halves round away from zero: "12.345" gives 1235 and "-0.005" gives -1. The double 1.005 is
// stored slightly below that value yet must give 101, so rounding has to follow the decimal digits
// and not the binary value. Null and blank text count as zero.
TEST(ToCents, ReadsNumbersAndTextExactly) {
  const CentsCase cases[] = {
      {Json(), 0},
      {"", 0},
      {"   ", 0},
      {"12.345", 1235},
      {"-0.005", -1},
      {" 7 ", 700},
      {"\t7\n", 700},
      {"1e2", 10000},
      {"1E-2", 1},
      {"+3.5", 350},
      {".5", 50},
      {"5.", 500},
      {"-0", 0},
      {"0.00499999", 0},
      {"12.34", 1234},
      {"1e-400", 0},
      {"999999999999.99", 99999999999999},
      {"-999999999999.99", -99999999999999},
      {"999999999999.994", 99999999999999},
      {0.29, 29},
      {1.005, 101},
      {-1.005, -101},
      {2.675, 268},
      {0.1, 10},
      {1e2, 10000},
      {19.99, 1999},
      {1234567.89, 123456789},
      {-0.0, 0},
      {5, 500},
      {-5, -500},
      {Json::parse("0.285"), 29},
      {Json::parse("1e2"), 10000},
      {Json::parse("999999999999"), 99999999999900},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_cents(c.value), c.expected) << "value " << c.value.dump();
  }
}

// Text is quoted in the message, while other JSON values appear as they are dumped. The limit
// applies after rounding: "999999999999.995" would round up to one cent past it and is refused,
// whereas the .994 in the test above rounds down to the limit and passes.
TEST(ToCents, RefusesWhatIsNotAPlainNumber) {
  const std::pair<Json, std::string> cases[] = {
      {"1,000.00", "Invalid money amount: '1,000.00'"},
      {"$5", "Invalid money amount: '$5'"},
      {"abc", "Invalid money amount: 'abc'"},
      {"1 000", "Invalid money amount: '1 000'"},
      {"1_000", "Invalid money amount: '1_000'"},
      {"inf", "Invalid money amount: 'inf'"},
      {"Infinity", "Invalid money amount: 'Infinity'"},
      {"NaN", "Invalid money amount: 'NaN'"},
      {"0x10", "Invalid money amount: '0x10'"},
      {"1e", "Invalid money amount: '1e'"},
      {".", "Invalid money amount: '.'"},
      {"-", "Invalid money amount: '-'"},
      {"1.2.3", "Invalid money amount: '1.2.3'"},
      {true, "Invalid money amount: true"},
      {Json::array({1}), "Invalid money amount: [1]"},
      {Json::object({{"a", 1}}), "Invalid money amount: {\"a\":1}"},
      // Beyond the bound that keeps every total inside 64 bits.
      {"999999999999.995", "Amounts are limited to 999,999,999,999.99 (got '999999999999.995')."},
      {"-1000000000000", "Amounts are limited to 999,999,999,999.99 (got '-1000000000000')."},
      {"92233720368547758.07", "Amounts are limited to 999,999,999,999.99 (got '92233720368547758.07')."},
      {"1e400", "Amounts are limited to 999,999,999,999.99 (got '1e400')."},
      {Json(1000000000000), "Amounts are limited to 999,999,999,999.99 (got 1000000000000)."},
      {Json(92233720368547759), "Amounts are limited to 999,999,999,999.99 (got 92233720368547759)."},
      {Json(18446744073709551615u), "Amounts are limited to 999,999,999,999.99 (got 18446744073709551615)."},
      {Json(1e300), "Amounts are limited to 999,999,999,999.99 (got 1e+300)."},
  };
  for (const auto& [value, sentence] : cases) {
    try {
      const Cents got = to_cents(value);
      // Reached only if to_cents returns. An exception of another type is not caught here and
      // fails the test too.
      ADD_FAILURE() << "value " << value.dump() << " gave " << got << " instead of a refusal";
    } catch (const Refusal& refusal) {
      EXPECT_EQ(refusal.status(), 400) << "value " << value.dump();
      EXPECT_EQ(refusal.what(), sentence) << "value " << value.dump();
    }
  }
}

TEST(CheckedCents, TotalsRefuseRatherThanWrap) {
  constexpr Cents top = std::numeric_limits<Cents>::max();
  EXPECT_EQ(add_cents(top - 1, 1), top);
  // The lowest 64-bit value is one further from zero than the highest, so this result still fits.
  EXPECT_EQ(subtract_cents(-top, 1), std::numeric_limits<Cents>::min());
  EXPECT_EQ(scale_cents(5, -1), -5);
  const std::string sentence = "That total is beyond what the books can hold (limit 92,233,720,368,547,758.07).";
  // Wrapped as functions so that each sum runs inside the try block below. Negating the lowest
  // value overflows as well, whether by subtracting it from 0 or scaling it by -1.
  const std::function<Cents()> overflowing[] = {
      [] { return add_cents(top, 1); },
      [] { return subtract_cents(std::numeric_limits<Cents>::min(), 1); },
      [] { return subtract_cents(0, std::numeric_limits<Cents>::min()); },
      [] { return scale_cents(std::numeric_limits<Cents>::min(), -1); },
  };
  for (const auto& sum : overflowing) {
    try {
      // When sum() throws, the message is never finished and no failure is recorded; control goes
      // straight to the catch.
      ADD_FAILURE() << "gave " << sum();
    } catch (const Refusal& refusal) {
      EXPECT_EQ(refusal.status(), 400);
      EXPECT_EQ(refusal.what(), sentence);
    }
  }
}

// The result is a JSON float even for whole amounts, so 100 cents dumps as 1.0, and a missing
// amount becomes 0.0.
TEST(FromCents, GivesCurrencyUnits) {
  const std::pair<std::optional<Cents>, std::string> cases[] = {
      {1234, "12.34"}, {-5, "-0.05"}, {0, "0.0"}, {std::nullopt, "0.0"}, {100, "1.0"},
      {29, "0.29"},    {123456789, "1234567.89"},
  };
  for (const auto& [cents, dumped] : cases) {
    const Json json = from_cents(cents);
    EXPECT_TRUE(json.is_number_float());
    EXPECT_EQ(json.dump(), dumped) << "cents " << cents.value_or(-999);
    // A missing amount has no cents to compare with after the round trip.
    if (cents) {
      EXPECT_EQ(to_cents(json), *cents) << "round trip of " << *cents;
    }
  }
}

// The lowest value has no positive counterpart in 64 bits, so formatting cannot simply negate it
// and print the digits.
TEST(MoneyText, CommasAndTwoDecimals) {
  const std::pair<Cents, std::string> cases[] = {
      {0, "0.00"},
      {5, "0.05"},
      {-5, "-0.05"},
      {100, "1.00"},
      {99999, "999.99"},
      {100000, "1,000.00"},
      {120000, "1,200.00"},
      {-120000, "-1,200.00"},
      {123456789, "1,234,567.89"},
      {100000000, "1,000,000.00"},
      {std::numeric_limits<Cents>::max(), "92,233,720,368,547,758.07"},
      {std::numeric_limits<Cents>::min(), "-92,233,720,368,547,758.08"},
  };
  for (const auto& [cents, text] : cases) EXPECT_EQ(money_text(cents), text) << "cents " << cents;
}

}  // namespace
}  // namespace quilby
