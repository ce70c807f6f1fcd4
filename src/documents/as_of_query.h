#pragma once
// The `as_of` date of an aging or statement request: today when absent or
// empty. JSON answers refuse an unreadable one; printed pages fall back to today.

#include <string>

#include "documents/party_aging.h"
#include "shell/http.h"

namespace quilby {

// 400 "Invalid date '<text>' — expected YYYY-MM-DD." for an unreadable date.
std::string as_of_query(const Request& request);

// Never refuses: an unreadable date is today.
std::string as_of_or_today(const Request& request);

// `view=as-it-stood` asks for an aging as it stood on the as-of date;
// anything else, the documents open today.
AgingView aging_view(const Request& request);

}  // namespace quilby
