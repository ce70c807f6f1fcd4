#pragma once
// The `as_of` date of an aging or statement request: today when absent or
// empty. JSON answers refuse an unreadable one; printed pages fall back to today.

#include <string>

#include "shell/http.h"

namespace quilby {

// 400 "Invalid date '<text>' — expected YYYY-MM-DD." for an unreadable date.
std::string as_of_query(const Request& request);

// Never refuses: an unreadable date is today.
std::string as_of_or_today(const Request& request);

}  // namespace quilby
