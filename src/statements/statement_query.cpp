/*
 * Turns a request's query parameters into the period a statement covers, filling in defaults and
 * refusing dates that cannot be read.
 */
#include "statements/statement_query.h"

#include <optional>

#include "base/refusal.h"
#include "base/text.h"
#include "books/dates.h"

namespace quilby {

namespace {

// Needs canonical text: "2026-03-15" gives "2026-01-01".
std::string first_of_year(const std::string& today) { return today.substr(0, 4) + "-01-01"; }

}  // namespace

std::string date_query(const Request& request, const char* key, const std::string& label,
                       const std::string& fallback) {
  const std::optional<std::string> value = request.query_value(key);
  if (!value) return fallback;
  const std::string text = trimmed(*value);
  // Blanks alone count as empty too, and do not bring in the fallback.
  if (text.empty()) return text;
  if (auto date = parse_iso_date(text)) return *date;
  throw bad_request("Invalid " + label + " '" + *value + "' — expected YYYY-MM-DD.");
}

EntryFilter period_query(const Request& request) {
  // Read once, so both defaults come from the same day even if midnight passes in between.
  const std::string today = today_iso();
  return {date_query(request, "start", "start date", first_of_year(today)),
          date_query(request, "end", "end date", today),
          request.query_value("property").value_or("")};
}

}  // namespace quilby
