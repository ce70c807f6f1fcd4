/*
 * Serves the ledger reports, turning query parameters into arguments, running the report inside
 * get_db and answering with the result. For each report that reads the books, one values function
 * feeds both the JSON handler and the page handler, so the two show the same figures and share
 * their defaults. Strictness differs by report: equity and trial balance pass dates on as given,
 * daily balance parses them and refuses bad ones, and depreciation falls back to a default year.
 */
#include "reports/ledger_page_routes.h"

#include <optional>
#include <string>
#include <utility>

#include "books/dates.h"
#include "base/json_fields.h"
#include "base/text.h"
#include "reports/daily_balance.h"
#include "reports/depreciation_report.h"
#include "reports/equity_statement.h"
#include "reports/trial_balance.h"
#include "shell/pages.h"
#include "base/refusal.h"
#include "vault/get_db.h"

namespace quilby {

namespace {

// Relies on an ISO date with a four-digit year: "2025-08-14" gives "2025-01-01".
std::string first_of_year(const std::string& today) { return today.substr(0, 4) + "-01-01"; }

Json equity_values(const Request& request) {
  const std::string today = today_iso();
  // The default stands in for an absent parameter only; text that was given goes on unparsed, to
  // be compared as text.
  const std::string start = request.query_value("start").value_or(first_of_year(today));
  const std::string end = request.query_value("end").value_or(today);
  return get_db([&](SQLite::Database& db) { return equity_statement(db, start, end); });
}

Json trial_balance_values(const Request& request) {
  const std::string as_of = request.query_value("as_of").value_or(today_iso());
  return get_db([&](SQLite::Database& db) { return trial_balance(db, as_of); });
}

// An absent parameter gives the fallback, which is not parsed and so must already be a canonical
// ISO date. Text that does not parse throws a refusal naming the label, rather than quietly using
// the fallback.
std::string range_date(const Request& request, const char* key, const char* label, const std::string& fallback) {
  const std::optional<std::string> value = request.query_value(key);
  if (!value) return fallback;
  if (auto date = parse_iso_date(trimmed(*value))) return *date;
  throw bad_request(std::string("Invalid ") + label + " date — expected YYYY-MM-DD.");
}

Json daily_balance_values(const Request& request) {
  const std::string today = today_iso();
  DailyRange range{parse_whole_number(request.query_value("account_id").value_or("")),
                   range_date(request, "start", "start", first_of_year(today)),
                   range_date(request, "end", "end", today)};
  // daily_balance needs start not after end, and canonical ISO dates order as text. A swap can
  // also follow from a default: a start later than today with no end given makes today the start.
  if (range.start > range.end) std::swap(range.start, range.end);
  return get_db([&](SQLite::Database& db) { return daily_balance(db, range); });
}

// The previous calendar year unless a year of four digits is asked for.
Json depreciation_values(const Request& request) {
  // The bounds are checked on the 64-bit value before the cast, so a huge number cannot wrap into
  // a plausible year. A year such as 25 is not refused; it gets the default.
  const std::optional<std::int64_t> asked = parse_whole_number(request.query_value("year").value_or(""));
  const int year = asked && *asked >= 1000 && *asked <= 9999 ? static_cast<int>(*asked)
                                                              : current_year() - 1;
  return get_db([&](SQLite::Database& db) { return depreciation_report(db, year); });
}

Answer equity_json(Request& request) { return Answer::json(equity_values(request)); }
Answer equity_page(Request& request) { return render_page("equity_statement.html", equity_values(request)); }
Answer trial_balance_json(Request& request) { return Answer::json(trial_balance_values(request)); }
Answer trial_balance_page(Request& request) { return render_page("trial_balance.html", trial_balance_values(request)); }
Answer daily_balance_json(Request& request) { return Answer::json(daily_balance_values(request)); }
// A null renders as text, which a section takes for true: the page asks booleans.
Answer daily_balance_page(Request& request) {
  // The flags are added for the template only; the JSON answer keeps its plain nulls. stats is
  // null when no day moved the balance, even with an account chosen.
  Json values = daily_balance_values(request);
  values["has_account"] = !values["account"].is_null();
  values["has_stats"] = !values["stats"].is_null();
  return render_page("daily_balance.html", values);
}
Answer depreciation_json(Request& request) { return Answer::json(depreciation_values(request)); }
Answer depreciation_page(Request& request) { return render_page("depreciation.html", depreciation_values(request)); }
// Takes nothing from the request or the books: the template is rendered with no values.
Answer audit_log_page(Request&) { return render_page("audit_log.html", Json::object()); }

}  // namespace

// Each entry gives a path, a route name and a handler. Names differ between the JSON and page
// forms of a report, and the audit log has a page only.
void register_ledger_page_routes(Router& r) {
  r.get("/api/reports/equity",         "equity_statement_json",    equity_json);
  r.get("/reports/equity",             "equity_statement",         equity_page);
  r.get("/api/reports/trial-balance",  "trial_balance_json",       trial_balance_json);
  r.get("/reports/trial-balance",      "trial_balance",            trial_balance_page);
  r.get("/api/reports/daily-balance",  "daily_balance_json",       daily_balance_json);
  r.get("/reports/daily-balance",      "daily_balance",            daily_balance_page);
  r.get("/api/reports/depreciation",   "depreciation_report_json", depreciation_json);
  r.get("/reports/depreciation",       "depreciation_report",      depreciation_page);
  r.get("/reports/audit-log",          "audit_log_page",           audit_log_page);
}

}  // namespace quilby
