/*
 * Answers four GET routes, giving each tax report once as JSON and once as an HTML page. Every
 * handler goes through report_for, which turns the query into a period and calls the report
 * function it was given, so both forms of a report show the same values for the same query.
 */
#include "reports/report_routes.h"

#include "reports/form_8825.h"
#include "reports/schedule_e.h"
#include "shell/pages.h"
#include "vault/get_db.h"

namespace quilby {

namespace {

using Report = Json (*)(SQLite::Database&, const TaxPeriod&);

Json report_for(const Request& request, Report report) {
  const TaxPeriod period =
      tax_period(request.query_value("start"), request.query_value("end"), request.query_value("basis"));
  // get_db takes the lock of the working database, so the report does all its reading inside the
  // callback.
  return get_db([&](SQLite::Database& db) { return report(db, period); });
}

Answer schedule_e_json(Request& request) { return Answer::json(report_for(request, schedule_e_report)); }
Answer schedule_e_page(Request& request) { return render_page("schedule_e.html", report_for(request, schedule_e_report)); }
Answer form_8825_json(Request& request) { return Answer::json(report_for(request, form_8825_report)); }
Answer form_8825_page(Request& request) { return render_page("form_8825.html", report_for(request, form_8825_report)); }

}  // namespace

void register_report_routes(Router& r) {
  r.get("/api/reports/schedule-e", "schedule_e_json", schedule_e_json);
  r.get("/reports/schedule-e",     "schedule_e",      schedule_e_page);
  r.get("/api/reports/form-8825",  "form_8825_json",  form_8825_json);
  r.get("/reports/form-8825",      "form_8825",       form_8825_page);
}

}  // namespace quilby
