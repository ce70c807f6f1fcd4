#pragma once
// The published standard mileage rates by date and a trip's deduction,
// miles times rate taken as the decimals they are written as, in exact
// cents. Pure functions over a constant table; safe from any thread.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "books/money.h"

namespace quilby {

struct MileageRate {
  std::string_view from;  // both ends included
  std::string_view to;
  double cents_per_mile;
};

inline constexpr std::array<MileageRate, 7> MILEAGE_RATES{{
    {"2022-01-01", "2022-06-30", 58.5},
    {"2022-07-01", "2022-12-31", 62.5},
    {"2023-01-01", "2023-12-31", 65.5},
    {"2024-01-01", "2024-12-31", 67.0},
    {"2025-01-01", "2025-12-31", 70.0},
    {"2026-01-01", "2026-06-30", 72.5},
    {"2026-07-01", "2026-12-31", 76.0},
}};

// The rate in force on an ISO date; none outside the table, never a guess.
std::optional<double> rate_for(std::string_view iso_date);

// Miles times cents per mile, both read in their shortest decimal form,
// multiplied exactly and rounded to a whole cent, halves up: 1247.3 x 70 = 87311.
Cents mileage_amount_cents(double miles, double rate_cpm);


}  // namespace quilby
