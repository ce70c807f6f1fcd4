/*
 * Answers requests for printed invoices, receivables aging and customer statements. Each handler
 * reads its path and query values first, does its database work in one get_db call, then answers
 * with JSON or a rendered page. The JSON handlers take their date from as_of_query and the pages
 * from as_of_or_today.
 */
#include "receivables/receivables_reports.h"

#include <SQLiteCpp/Database.h>

#include "base/refusal.h"
#include "documents/as_of_query.h"
#include "receivables/ar_aging.h"
#include "receivables/customer_statement.h"
#include "receivables/invoice_print.h"
#include "settings/display_dates.h"
#include "shell/pages.h"
#include "vault/get_db.h"

namespace quilby::detail {

Answer print_invoice(Request& request) {
  const std::int64_t id = request.int_param("id");
  const auto values = get_db([&](SQLite::Database& db) { return invoice_print_values(db, id); });
  if (!values) return Answer::text("Invoice not found", 404);
  return render_page("invoice_print.html", *values);
}

Answer ar_aging_json(Request& request) {
  const std::string as_of = as_of_query(request);
  const AgingView view = aging_view(request);
  // The quilby:: prefix is needed: inside detail the plain name finds this handler and hides the
  // function that builds the JSON.
  return Answer::json(get_db([&](SQLite::Database& db) { return quilby::ar_aging_json(compute_ar_aging(db, as_of, view)); }));
}

Answer ar_aging_page(Request& request) {
  const std::string as_of = as_of_or_today(request);
  const AgingView view = aging_view(request);
  return render_page("ar_aging.html", get_db([&](SQLite::Database& db) {
                       return ar_aging_page_values(compute_ar_aging(db, as_of, view), date_format_of(db));
                     }));
}

Answer statement_json(Request& request) {
  const std::int64_t id = request.int_param("customer_id");
  const std::string as_of = as_of_query(request);
  const AgingView view = aging_view(request);
  return Answer::json(get_db([&](SQLite::Database& db) {
    const auto statement = compute_statement(db, id, as_of, view);
    // Thrown out of the database call as a refusal, where the printed statement below returns none
    // and answers in plain text.
    if (!statement) throw not_found("Customer not found.");
    return quilby::statement_json(*statement);
  }));
}

Answer print_statement(Request& request) {
  const std::int64_t id = request.int_param("customer_id");
  const std::string as_of = as_of_or_today(request);
  const AgingView view = aging_view(request);
  // The return type is spelled out because the branches return nullopt and Json, from which no
  // single type can be deduced.
  const auto values = get_db([&](SQLite::Database& db) -> std::optional<Json> {
    const auto statement = compute_statement(db, id, as_of, view);
    if (!statement) return std::nullopt;
    return statement_page_values(db, *statement);
  });
  if (!values) return Answer::text("Customer not found", 404);
  return render_page("statement_print.html", *values);
}

}  // namespace quilby::detail
