#pragma once
// The calendar of recurring bills: adding months with the day clamped to the
// target month, and the next bill date after one period. Pure.

#include <string>
#include <string_view>

namespace quilby {

// `iso` moved `months` forward; 31 January plus one month is 28 (or 29) February.
// 400 when the result passes the year 9999.
std::string add_months(const std::string& iso, int months);

// weekly 7 days, monthly 1 month, quarterly 3, yearly 12; any other word is monthly.
std::string advance_date(const std::string& iso, std::string_view frequency);

}  // namespace quilby
