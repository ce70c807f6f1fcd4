#pragma once
// The arithmetic of a loan payment in integer cents: one month's simple
// interest, the suggested split of a payment and the months left to repay.
// Pure functions, safe from any thread.

#include <optional>

#include "books/money.h"

namespace quilby {

// balance x rate / 100 / 12 worked in exact decimals, the rate read as the
// shortest decimal that names it (6.5, not its binary neighbour), halves
// rounded up. 0 for no balance or no positive rate.
Cents monthly_interest_cents(Cents balance_cents, double rate_pct);

struct PaymentSplit {
  Cents interest_cents = 0;
  Cents principal_cents = 0;
  Cents escrow_cents = 0;
  Cents excess_cents = 0;  // the part of the payment beyond interest and what is owed
};

// Escrow first (clamped to the payment), then the month's interest, the rest
// on principal up to the balance; what is left over is excess, never called
// interest and never driving the balance below zero.
PaymentSplit split_payment(Cents balance_cents, double rate_pct, Cents total_cents, Cents escrow_cents);

// Months of regular payments until the balance is repaid: 0 when nothing is
// owed, nullopt when the payment never repays it (or not within 1200 months).
std::optional<int> months_remaining(Cents balance_cents, double rate_pct, Cents payment_cents, Cents escrow_cents);

}  // namespace quilby
