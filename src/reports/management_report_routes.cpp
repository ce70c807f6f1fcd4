/*
 * Serves cash flow, property profit and loss, and budget against actual, each as a page and as
 * JSON, along with the application opened on its budgets. Cash flow and property reports share one
 * default window, this year so far. The budget report instead passes absent dates on as absent,
 * leaving the choice to budget_actual, and its page route can also answer with a CSV download.
 */
#include "reports/management_report_routes.h"

#include "books/dates.h"
#include "base/json_fields.h"
#include "base/text.h"
#include "reports/budget_actual.h"
#include "reports/cash_flow.h"
#include "reports/property_pl.h"
#include "shell/pages.h"
#include "shell/version.h"
#include "vault/get_db.h"

namespace quilby {

namespace {

// An absent or empty parameter takes its default; anything else is used as given.
std::optional<std::string> given(const Request& request, const char* name) {
  std::optional<std::string> value = request.query_value(name);
  // An emptied date field arrives as "start=", so it is turned into no value here and the callers'
  // value_or can supply the default.
  if (value && value->empty()) value.reset();
  return value;
}

// Both ends are text as given or defaulted; nothing here parses them or puts them in order.
struct Window {
  std::string start, end;
};

// From 1 January of this year to today, unless given.
Window this_year_window(const Request& request) {
  // Read once, so both defaults come from the same day even if midnight passes. Each end defaults
  // by itself: a start alone runs to today.
  const std::string today = today_iso();
  return {given(request, "start").value_or(today.substr(0, 4) + "-01-01"), given(request, "end").value_or(today)};
}

Json cash_flow_values(const Request& request) {
  const Window window = this_year_window(request);
  // The conversion to JSON happens inside the callback too, so only finished values leave get_db.
  return get_db([&](SQLite::Database& db) { return cash_flow_json(cash_flow(db, window.start, window.end)); });
}

Json property_pl_values(const Request& request) {
  const Window window = this_year_window(request);
  return get_db([&](SQLite::Database& db) { return property_pl_json(property_pl(db, window.start, window.end)); });
}

BudgetActual budget_actual_for(const Request& request) {
  const std::optional<std::string> id = request.query_value("budget_id");
  // An id that is not a whole number is treated like an absent one, not refused; budget_actual
  // then receives no id.
  const std::optional<std::int64_t> budget_id = id ? parse_whole_number(*id) : std::nullopt;
  return get_db([&](SQLite::Database& db) {
    return budget_actual(db, budget_id, given(request, "start"), given(request, "end"));
  });
}

Answer cash_flow_page(Request& request) { return render_page("cash_flow.html", cash_flow_values(request)); }
Answer cash_flow_answer(Request& request) { return Answer::json(cash_flow_values(request)); }
Answer property_pl_page(Request& request) { return render_page("property_pl.html", property_pl_values(request)); }
Answer property_pl_answer(Request& request) { return Answer::json(property_pl_values(request)); }
Answer budget_actual_answer(Request& request) { return Answer::json(budget_actual_json(budget_actual_for(request))); }
// The browser application, opened on its budget grid.
Answer budgets_page(Request&) {
  return render_page("budgets.html", Json{{"app_version", APP_VERSION}, {"page_title", "Budgets"}, {"start_screen", "/budgets"}});
}

Answer budget_actual_page(Request& request) {
  const BudgetActual report = budget_actual_for(request);
  // Only the exact text "csv" selects the download. An absent format compares unequal to it, so it
  // gives the page without a separate check.
  if (request.query_value("format") != "csv") return render_page("budget_actual.html", budget_actual_json(report));
  Answer answer = Answer::text(budget_actual_csv(report));
  // Set after the answer is made, so that the body is labelled as CSV and not as plain text.
  answer.content_type = "text/csv; charset=utf-8";
  // "attachment" makes a browser save the file, under a name such as
  // budget_vs_actual_2025-08-14.csv. The date is the day of the download, not the report's period.
  answer.set_header("Content-Disposition", "attachment; filename=\"budget_vs_actual_" + today_iso() + ".csv\"");
  return answer;
}

}  // namespace

// The page and JSON paths of a report lead to handlers over the same values; the CSV has no path
// of its own and is reached through the budget page with format=csv.
void register_management_report_routes(Router& r) {
  r.get("/reports/cash-flow",          "cash_flow",          cash_flow_page);
  r.get("/api/reports/cash-flow",      "cash_flow_json",     cash_flow_answer);
  r.get("/budgets",                    "budgets",            budgets_page);
  r.get("/reports/budget-actual",      "budget_actual",      budget_actual_page);
  r.get("/api/reports/budget-actual",  "budget_actual_json", budget_actual_answer);
  r.get("/reports/property-pl",        "property_pl",        property_pl_page);
  r.get("/api/reports/property-pl",    "property_pl_json",   property_pl_answer);
}

}  // namespace quilby
