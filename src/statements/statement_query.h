#pragma once
// The period and date parameters every statement route reads, with their
// defaults (the first of January and today) and their refusals.

#include <string>

#include "shell/http.h"
#include "statements/account_totals.h"

namespace quilby {

// Absent: `fallback`. Present but empty: used as sent (an empty start reaches
// back to the first entry, an empty end or as-of date matches nothing).
// Otherwise any accepted ISO form, answered canonical; anything else is
// 400 "Invalid {label} '{value}' — expected YYYY-MM-DD.".
std::string date_query(const Request& request, const char* key, const std::string& label,
                       const std::string& fallback);

// `start`, `end` and `property`.
EntryFilter period_query(const Request& request);

}  // namespace quilby
