#include <gtest/gtest.h>

#include "books/money.h"
#include "shell/refusal.h"

namespace quilby {
namespace {

struct CentsCase {
  Json value;
  Cents expected;
};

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
      {"92233720368547758.07", 9223372036854775807},
      {"-92233720368547758.07", -9223372036854775807},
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
      {Json::parse("18446744073709551"), 1844674407370955100},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_cents(c.value), c.expected) << "value " << c.value.dump();
  }
}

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
      {"1e400", "Invalid money amount: '1e400'"},
      {"92233720368547758.08", "Invalid money amount: '92233720368547758.08'"},
      {true, "Invalid money amount: true"},
      {Json::array({1}), "Invalid money amount: [1]"},
      {Json::object({{"a", 1}}), "Invalid money amount: {\"a\":1}"},
      {Json(92233720368547759), "Invalid money amount: 92233720368547759"},
      {Json(18446744073709551615u), "Invalid money amount: 18446744073709551615"},
      {Json(1e300), "Invalid money amount: 1e+300"},
  };
  for (const auto& [value, sentence] : cases) {
    try {
      const Cents got = to_cents(value);
      ADD_FAILURE() << "value " << value.dump() << " gave " << got << " instead of a refusal";
    } catch (const Refusal& refusal) {
      EXPECT_EQ(refusal.status(), 400) << "value " << value.dump();
      EXPECT_EQ(refusal.what(), sentence) << "value " << value.dump();
    }
  }
}

TEST(FromCents, GivesCurrencyUnits) {
  const std::pair<std::optional<Cents>, std::string> cases[] = {
      {1234, "12.34"}, {-5, "-0.05"}, {0, "0.0"}, {std::nullopt, "0.0"}, {100, "1.0"},
      {29, "0.29"},    {123456789, "1234567.89"},
  };
  for (const auto& [cents, dumped] : cases) {
    const Json json = from_cents(cents);
    EXPECT_TRUE(json.is_number_float());
    EXPECT_EQ(json.dump(), dumped) << "cents " << cents.value_or(-999);
    if (cents) {
      EXPECT_EQ(to_cents(json), *cents) << "round trip of " << *cents;
    }
  }
}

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
