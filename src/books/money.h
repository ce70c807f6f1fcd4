// Money at the JSON boundary: request values to integer cents and back, and
// the "1,200.00" text used in messages and printed pages. Pure functions, safe
// from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/refusal.h"

namespace quilby {

using Cents = std::int64_t;

// The largest amount one value may carry, 999,999,999,999.99 either way: far
// more than any book holds, and small enough that no total the books form
// from such amounts comes near the end of 64 bits.
inline constexpr Cents MAX_AMOUNT_CENTS = 99'999'999'999'999;

// The refusal (400) of an amount beyond MAX_AMOUNT_CENTS, naming the limit.
class AmountTooLarge : public Refusal {
 public:
  explicit AmountTooLarge(const std::string& shown_value);
};

// Reads a number, a text or null exactly (no binary floating-point arithmetic)
// and rounds to whole cents with ties away from zero. null and "" give 0.
// Anything else throws a 400 Refusal "Invalid money amount: <value>"; an
// amount beyond MAX_AMOUNT_CENTS throws AmountTooLarge.
Cents to_cents(const Json& value);

// Sums and differences of amounts that refuse (400) rather than wrap past 64 bits.
Cents add_cents(Cents a, Cents b);
Cents subtract_cents(Cents a, Cents b);
Cents scale_cents(Cents a, int sign);  // a times +1 or -1

// Cents as a plain JSON number of currency units; no value gives 0.0.
Json from_cents(Cents cents);
Json from_cents(std::optional<Cents> cents);

// Commas between thousands, exactly two decimals, a leading minus if negative.
std::string money_text(Cents cents);

// The shortest decimal that reads back as `value`, with at least one digit
// after the point: 1200.0, 583.33, -0.5 (and 0.0 for -0).
std::string shortest_decimal(double value);

}  // namespace quilby
