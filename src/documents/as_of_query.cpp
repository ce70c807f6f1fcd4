/*
 * Reads the `as_of` date in one helper, whose empty result the two public readers treat
 * differently: as_of_query throws, as_of_or_today takes today.
 */
#include "documents/as_of_query.h"

#include <optional>

#include "base/refusal.h"
#include "books/dates.h"

namespace quilby {

namespace {

// None for an unreadable date, today for none at all.
std::optional<std::string> read_as_of(const Request& request) {
  // Absent and empty text are merged here, so an empty result can only mean text that
  // parse_iso_date turned down.
  const std::string text = request.query_value("as_of").value_or("");
  if (text.empty()) return today_iso();
  return parse_iso_date(text);
}

}  // namespace

std::string as_of_query(const Request& request) {
  if (auto date = read_as_of(request)) return *date;
  throw bad_request("Invalid date '" + request.query_value("as_of").value_or("") + "' — expected YYYY-MM-DD.");
}

std::string as_of_or_today(const Request& request) { return read_as_of(request).value_or(today_iso()); }

AgingView aging_view(const Request& request) {
  return request.query_value("view") == "as-it-stood" ? AgingView::as_it_stood : AgingView::open_today;
}

}  // namespace quilby
