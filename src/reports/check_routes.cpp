/*
 * Serves the printed check and the cash diagnostics page. Both handlers fetch their values inside
 * get_db and render a page from them, or answer 404 in plain text when there are none. The print
 * route also adds the offsets from the query and the active company's id.
 */
#include "reports/check_routes.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "books/dates.h"
#include "reports/cash_diagnostics.h"
#include "reports/check_print.h"
#include "shell/pages.h"
#include "vault/active_company.h"
#include "vault/get_db.h"

namespace quilby {

namespace {

// A print offset in inches, to three decimals; 0 when missing or unreadable.
double offset_value(const std::optional<std::string>& text) {
  if (!text || text->empty()) return 0;
  double value = 0;
  // from_chars takes no leading plus, so it is stepped over here. The next test then refuses
  // "+-1", which would otherwise read as -1.
  const char* begin = text->data() + (text->front() == '+' ? 1 : 0);
  const char* end = text->data() + text->size();
  if (begin != text->data() && begin != end && *begin == '-') return 0;
  const auto [stop, error] = std::from_chars(begin, end, value);
  // Text must be used up to its end, so "0.25in" gives 0. from_chars also accepts "inf" and "nan",
  // which the finite test turns away.
  if (error != std::errc() || stop != end || !std::isfinite(value)) return 0;
  const double rounded = std::round(value * 1000) / 1000;
  // A huge but finite value such as 1e307 overflows when multiplied by 1000, so the result is
  // tested again.
  return std::isfinite(rounded) ? rounded : 0;
}

// Any id that names no entry, digits or not, is the page's own 404.
std::optional<std::int64_t> entry_id(const std::string& text) {
  std::int64_t id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  // A number too large for 64 bits sets error and ends as nullopt too, and the database is then
  // not opened.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return id;
}

Answer print_check(Request& request) {
  const std::optional<std::int64_t> id = entry_id(request.param("id"));
  auto values = id ? get_db([&](SQLite::Database& db) { return check_values(db, *id); }) : std::nullopt;
  if (!values) return Answer::text("Transaction not found", 404);
  (*values)["dx"] = offset_value(request.query_value("dx"));
  (*values)["dy"] = offset_value(request.query_value("dy"));
  // the offsets the page remembers belong to this company's check stock
  (*values)["company_id"] = get_active_id();
  return render_page("check.html", *values);
}

Answer diagnose(Request&) {
  const auto values = get_db([&](SQLite::Database& db) { return cash_diagnostics(db, today_iso()); });
  if (!values) {
    return Answer::text("Could not find account 1000 (Checking Account) in the active company. Add or rename it first.", 404);
  }
  return render_page("diagnose.html", *values);
}

}  // namespace

void register_check_routes(Router& r) {
  r.get("/check/<id>/print",     "print_check", print_check);
  r.get("/diagnose",             "diagnose",    diagnose);
}

}  // namespace quilby
