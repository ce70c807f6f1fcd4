#pragma once
// What the management pages share: decimal rounding of currency figures held
// as doubles, their shortest text, their printed text, and the link from a
// figure to the account detail behind it. Pure functions, safe from any thread.

#include <cstdint>
#include <string>

#include "books/money.h"

namespace quilby {

// `value` to `decimals` places, the nearest of the binary value, an exact half
// going to the even neighbour.
double round_half_even(double value, int decimals);


// Currency units as whole cents, for printing a figure already rounded to two places.
Cents cents_of(double units);

// Percent-encodes everything outside the unreserved characters.
std::string url_component(const std::string& text);

// The browser application's account detail of one account over a period,
// of one property when `property` is not empty.
std::string account_detail_href(std::int64_t account_id, const std::string& start, const std::string& end,
                                const std::string& property = {});

}  // namespace quilby
