/*
 * Checks the loan calculations on plain numbers: a month's interest, the split of a payment and
 * the months left until a loan is repaid. Amounts are whole cents and rates are yearly
 * percentages, so a month's interest is balance times rate divided by 1200. The cases concentrate
 * on rounding, on the largest amount and on loans with nothing owed or payments that repay
 * nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rental/loan_arithmetic.h"

namespace quilby {
namespace {

TEST(LoanArithmetic, MonthlyInterestIsExactDecimalRoundedHalfUp) {
  struct Case {
    Cents balance;
    double rate;
    Cents interest;
  };
  const Case cases[] = {
      {20'000'000, 6.5, 108'333},     // 108,333.33... cents
      {100, 6, 1},                     // exactly half a cent rounds up
      {50'000, 6, 250},
      {869'399, 6, 4'347},             // 4,346.995 cents
      {1'000'000, 0.1, 83},            // 0.1 read as the decimal it is written as: 83.33
      {MAX_AMOUNT_CENTS, 100, 8'333'333'333'333},
      {0, 6.5, 0},
      {-500, 6.5, 0},
      {1'000'000, 0, 0},
      {1'000'000, -1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(monthly_interest_cents(c.balance, c.rate), c.interest) << c.balance << " at " << c.rate;
  }
}

// The four parts always add up to the payment, with a negative payment counted as zero. Escrow is
// set aside first, then interest, then principal up to the balance, and what is left is excess. A
// payment of 60,000 with 10,000 escrow leaves 50,000 for interest of 100,000, so no principal is
// repaid.
TEST(LoanArithmetic, SuggestedSplits) {
  struct Case {
    std::string name;
    Cents balance;
    double rate;
    Cents total, escrow;
    PaymentSplit expected;
  };
  const std::vector<Case> cases = {
      {"regular payment with escrow", 20'000'000, 6.5, 150'000, 30'000, {108'333, 11'667, 30'000}},
      {"final payment larger than owed: interest as computed, the balance, the rest excess", 50'000, 6, 100'000, 0,
       {250, 50'000, 0, 49'750}},
      {"nothing owed: all but escrow is excess", 0, 6, 100'000, 20'000, {0, 0, 20'000, 80'000}},
      {"escrow above the payment is clamped to it", 100'000, 6, 10'000, 30'000, {0, 0, 10'000}},
      {"payment below the interest", 10'000'000, 12, 60'000, 10'000, {50'000, 0, 10'000}},
      {"negative total counts as nothing", 10'000'000, 12, -5, 10'000, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const PaymentSplit split = split_payment(c.balance, c.rate, c.total, c.escrow);
    EXPECT_EQ(split.interest_cents, c.expected.interest_cents) << c.name;
    EXPECT_EQ(split.principal_cents, c.expected.principal_cents) << c.name;
    EXPECT_EQ(split.escrow_cents, c.expected.escrow_cents) << c.name;
    EXPECT_EQ(split.excess_cents, c.expected.excess_cents) << c.name;
  }
}

// The last, smaller payment counts as a full month, and a loan already repaid gives 0. No value
// means the loan is not repaid within 1200 months, whether the payment is too small or the balance
// merely too large for it.
TEST(LoanArithmetic, MonthsRemaining) {
  struct Case {
    Cents balance;
    double rate;
    Cents payment, escrow;
    std::optional<int> months;
  };
  const Case cases[] = {
      {100'000, 12, 50'000, 0, 3},                // interest 10.00, then 5.10, then 0.15
      {10'000'000, 12, 90'000, 0, std::nullopt},  // the payment never reaches the interest
      {20'000'000, 6.5, 126'414, 0, 360},
      {20'000'000, 6.5, 156'414, 30'000, 360},    // escrow does not repay anything
      {0, 6.5, 126'414, 0, 0},
      {100'000, 6, 30'000, 30'000, std::nullopt},
      {100'000'000, 0, 50'000, 0, std::nullopt},  // 2,000 months: not within 1200
  };
  for (const Case& c : cases) {
    EXPECT_EQ(months_remaining(c.balance, c.rate, c.payment, c.escrow), c.months) << c.balance << " at " << c.rate;
  }
}

}  // namespace
}  // namespace quilby
