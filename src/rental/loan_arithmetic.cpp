/*
 * Works out loan interest and payment splits in whole cents, without floating-point arithmetic on
 * money. The rate is turned into an integer over a power of ten, one division rounds the month's
 * interest, and both the split and the repayment count build on that figure.
 */
#include "rental/loan_arithmetic.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace quilby {

namespace {

using Wide = __int128;

// Digits past the point that a rate keeps; anything finer cannot move a
// month's interest on any balance by a cent.
constexpr int MAX_RATE_DECIMALS = 20;

// 6.5 is held as digits 65 with 1 decimal.
struct ExactRate {
  Wide digits = 0;  // rate = digits / 10^decimals
  int decimals = 0;
};

// Fixed notation without a precision gives the shortest text that reads back as the same double,
// and 400 characters hold even the longest. A sign would be dropped, so the caller rules out
// negative rates first.
ExactRate exact_rate(double rate_pct) {
  char text[400];
  const auto written = std::to_chars(text, text + sizeof text, rate_pct, std::chars_format::fixed);
  ExactRate rate;
  bool after_point = false;
  for (const char c : std::string_view(text, static_cast<std::size_t>(written.ptr - text))) {
    if (c == '.') {
      after_point = true;
    } else if (c >= '0' && c <= '9') {
      if (after_point && rate.decimals == MAX_RATE_DECIMALS) break;
      rate.digits = rate.digits * 10 + (c - '0');
      if (after_point) ++rate.decimals;
    }
  }
  return rate;
}

}  // namespace

// 200,000.00 at 6.5 is 20,000,000 x 65 over 1200 x 10, or 108,333.33, giving 108,333 cents. The
// negated comparison also turns away NaN.
Cents monthly_interest_cents(Cents balance_cents, double rate_pct) {
  if (balance_cents <= 0 || !(rate_pct > 0)) return 0;
  const ExactRate rate = exact_rate(rate_pct);
  Wide denominator = 1200;
  for (int i = 0; i < rate.decimals; ++i) denominator *= 10;
  const Wide numerator = static_cast<Wide>(balance_cents) * rate.digits;
  // Halves up: floor((2n + d) / 2d) for a positive n.
  return static_cast<Cents>((2 * numerator + denominator) / (2 * denominator));
}

PaymentSplit split_payment(Cents balance_cents, double rate_pct, Cents total_cents, Cents escrow_cents) {
  const Cents total = std::max<Cents>(total_cents, 0);
  PaymentSplit split;
  split.escrow_cents = std::clamp<Cents>(escrow_cents, 0, total);
  const Cents toward_loan = total - split.escrow_cents;
  // A payment smaller than the interest goes wholly to interest, leaving principal at 0 and not
  // negative.
  split.interest_cents = std::min(monthly_interest_cents(balance_cents, rate_pct), toward_loan);
  split.principal_cents = toward_loan - split.interest_cents;
  // With 100.00 owed at no interest, a payment of 150.00 gives 100.00 principal and 50.00 excess.
  if (split.principal_cents > balance_cents) {
    split.principal_cents = std::max<Cents>(balance_cents, 0);
    split.excess_cents = toward_loan - split.interest_cents - split.principal_cents;
  }
  return split;
}

std::optional<int> months_remaining(Cents balance_cents, double rate_pct, Cents payment_cents, Cents escrow_cents) {
  if (balance_cents <= 0) return 0;
  const Cents toward_loan = payment_cents - escrow_cents;
  if (toward_loan <= 0) return std::nullopt;
  Cents balance = balance_cents;
  for (int month = 1; month <= 1200; ++month) {
    // Interest is taken afresh on the falling balance. A last partial payment counts as a month:
    // 1,000.00 at rate 0 with 300.00 a month takes 4.
    const Cents principal = toward_loan - monthly_interest_cents(balance, rate_pct);
    if (principal <= 0) return std::nullopt;  // the balance would grow
    balance -= principal;
    if (balance <= 0) return month;
  }
  return std::nullopt;
}

}  // namespace quilby
