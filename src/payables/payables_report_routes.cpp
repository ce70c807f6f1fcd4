/*
 * Serves the payables reports and the 1099 payments over HTTP. Handlers take what they need from
 * the request first, then do their database work inside a get_db callback, and turn the result
 * into JSON or a rendered page. A report's JSON route and its page share one compute function, so
 * both show the same figures. They differ in how they read the query: the 1099 JSON route refuses
 * an unusable year where the page falls back to a default.
 */
#include "payables/payables_report_routes.h"

#include <optional>
#include <string>

#include "base/json_fields.h"
#include "base/refusal.h"
#include "base/text.h"
#include "books/dates.h"
#include "documents/as_of_query.h"
#include "ledger/json_body.h"
#include "payables/form_1099.h"
#include "payables/payables_reports.h"
#include "payables/payments_1099.h"
#include "settings/display_dates.h"
#include "shell/pages.h"
#include "vault/get_db.h"

namespace quilby {

namespace {

// The query's year, or nothing when it is given but not a whole number.
std::optional<int> year_asked(const Request& request, int fallback) {
  const auto text = request.query_value("year");
  // An absent or blank year is not an error and gives the fallback; only text that cannot be used
  // as a year gives nothing.
  if (!text || trimmed(*text).empty()) return fallback;
  const auto year = parse_whole_number(*text);
  // The range is checked before the cast, so the value is sure to fit an int.
  if (!year || *year < 1 || *year > 9999) return std::nullopt;
  return static_cast<int>(*year);
}

Answer ap_aging_json_answer(Request& request) {
  const std::string as_of = as_of_query(request);
  const AgingView view = aging_view(request);
  return Answer::json(get_db([&](SQLite::Database& db) { return ap_aging_json(compute_ap_aging(db, as_of, view)); }));
}

Answer ap_aging_page(Request& request) {
  // The page reads its date with as_of_or_today, the JSON route above with as_of_query.
  const std::string as_of = as_of_or_today(request);
  const AgingView view = aging_view(request);
  return render_page("ap_aging.html", get_db([&](SQLite::Database& db) {
                       // The date format is read in the same callback as the figures, since it
                       // comes from the database too.
                       return ap_aging_page_values(compute_ap_aging(db, as_of, view), date_format_of(db));
                     }));
}

Answer report_1099_json_answer(Request& request) {
  const std::optional<int> year = year_asked(request, current_year());
  // With year=abc this route refuses, while the page below shows the current year.
  if (!year) throw bad_request("Invalid year.");
  return Answer::json(get_db([&](SQLite::Database& db) { return report_1099_json(*year, compute_1099(db, *year)); }));
}

Answer report_1099_page(Request& request) {
  // The inner current_year() covers an absent or blank year, the outer one a year that cannot be
  // used.
  const int year = year_asked(request, current_year()).value_or(current_year());
  return render_page("report_1099.html", get_db([&](SQLite::Database& db) {
                       return report_1099_page_values(year, compute_1099(db, year));
                     }));
}

// The filing season's year unless another is asked for.
Answer print_1099_form(Request& request) {
  const std::int64_t vendor_id = request.int_param("vendor_id");
  // Without a usable year the form is for the year before: opened during 2025, it shows 2024.
  const int year = year_asked(request, current_year() - 1).value_or(current_year() - 1);
  const auto values = get_db([&](SQLite::Database& db) { return recipient_statement_values(db, vendor_id, year); });
  // Covers both an unknown payee and one without the 1099 flag; recipient_statement_values answers
  // nothing for either.
  if (!values) return Answer::text("Not a 1099 vendor", 404);
  return render_page("f1099_print.html", *values);
}

Answer list_1099_payments(Request& request) {
  const auto text = request.query_value("vendor_id");
  // A vendor_id that is absent and one that is not a whole number both reach the list function as
  // nothing.
  const std::optional<std::int64_t> vendor = text ? parse_whole_number(*text) : std::nullopt;
  return Answer::json(get_db([&](SQLite::Database& db) { return list_payments_1099(db, vendor); }));
}

Answer create_1099_payment(Request& request) {
  // The body is read before get_db is called, so a refused body leaves the database untouched.
  const Payment1099Input input = read_payment_1099_body(object_body(request));
  const std::int64_t id = get_db([&](SQLite::Database& db) { return record_payment_1099(db, input); });
  return Answer::success({{"id", id}});
}

Answer delete_1099_payment(Request& request) {
  const std::int64_t id = request.int_param("id");
  get_db([&](SQLite::Database& db) { delete_payment_1099(db, id); });
  return Answer::success();
}

Answer cash_requirements_json(Request& request) {
  const std::string as_of = as_of_query(request);
  return Answer::json(get_db([&](SQLite::Database& db) { return compute_cash_requirements(db, as_of); }));
}

Answer cash_requirements_page(Request& request) {
  const std::string as_of = as_of_or_today(request);
  return render_page("cash_requirements.html", get_db([&](SQLite::Database& db) {
                       // The page values are made from the same computed result that the JSON
                       // route returns directly.
                       return cash_requirements_page_values(compute_cash_requirements(db, as_of), date_format_of(db));
                     }));
}

}  // namespace

// A name inside angle brackets must equal the one its handler passes to int_param: "vendor_id" for
// the printed form, "id" for the delete. Renaming one side alone breaks the lookup.
void register_payables_report_routes(Router& r) {
  r.get("/api/reports/ap-aging",               "ap_aging_json",          ap_aging_json_answer);
  r.get("/reports/ap-aging",                   "ap_aging_page",          ap_aging_page);
  r.get("/api/reports/1099",                   "report_1099_json",       report_1099_json_answer);
  r.get("/reports/1099",                       "report_1099_page",       report_1099_page);
  r.get("/reports/1099/<int:vendor_id>/print", "print_1099_form",        print_1099_form);
  r.get("/api/1099-payments",                  "list_1099_payments",     list_1099_payments);
  r.post("/api/1099-payments",                 "create_1099_payment",    create_1099_payment);
  r.del("/api/1099-payments/<int:id>",         "delete_1099_payment",    delete_1099_payment);
  r.get("/api/reports/cash-requirements",      "cash_requirements_json", cash_requirements_json);
  r.get("/reports/cash-requirements",          "cash_requirements_page", cash_requirements_page);
}

}  // namespace quilby
