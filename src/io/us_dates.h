// The month/day/year dates of QuickBooks exports. Pure function.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quilby::detail {

// month/day/four-digit year; with `register_forms` also month/day/two-digit
// year and year-month-day. nullopt when none fits.
std::optional<std::string> parse_us_date(std::string_view text, bool register_forms);

}  // namespace quilby::detail
