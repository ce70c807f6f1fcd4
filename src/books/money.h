// Money at the JSON boundary: request values to integer cents and back, and
// the "1,200.00" text used in messages and printed pages. Pure functions, safe
// from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "shell/json.h"

namespace quilby {

using Cents = std::int64_t;

// Reads a number, a text or null exactly (no binary floating-point arithmetic)
// and rounds to whole cents with ties away from zero. null and "" give 0.
// Anything else throws a 400 Refusal "Invalid money amount: <value>".
Cents to_cents(const Json& value);

// Cents as a plain JSON number of currency units; no value gives 0.0.
Json from_cents(Cents cents);
Json from_cents(std::optional<Cents> cents);

// Commas between thousands, exactly two decimals, a leading minus if negative.
std::string money_text(Cents cents);

}  // namespace quilby
