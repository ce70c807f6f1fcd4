#pragma once
// Texts the year-over-year and year-end pages write: whole numbers with
// thousands separators, lists joined for a sentence, and the application's
// screen addresses their findings link to. Pure functions.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quilby {

// Rounded to the nearest whole number, an exact half to the even neighbour,
// with commas between thousands: 62.5 -> "62", 1234.5 -> "1,234".
std::string whole_number_text(double value);

std::string joined(const std::vector<std::string>& parts, std::string_view separator);

// "/#/journal?start=2025-01-01&property=Oak%20Lane": a screen of the browser
// application with its query, every value percent-encoded.
std::string screen_href(std::string_view path, const std::vector<std::pair<std::string, std::string>>& query);

}  // namespace quilby
