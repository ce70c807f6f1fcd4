/*
 * Connects the loan URLs to the loan functions. A handler reads the ids, query and body first, so
 * a malformed body is refused before the database is opened, and then does its database work in a
 * single get_db call. Cents become decimal amounts in the answers.
 */
#include "rental/loan_routes.h"

#include <string>

#include "base/json_fields.h"
#include "base/text.h"
#include "books/dates.h"
#include "ledger/json_body.h"
#include "rental/loan_body.h"
#include "rental/loan_payments.h"
#include "rental/loan_report.h"
#include "rental/loans.h"
#include "shell/pages.h"
#include "vault/get_db.h"

namespace quilby {

namespace {

// The query's year when it is a whole number of four digits, else `fallback`.
int year_of(const Request& request, int fallback) {
  const auto text = request.query_value("year");
  const auto year = text ? parse_whole_number(*text) : std::nullopt;
  // Four digits matter further on: the year is joined to "-01-01" and "-12-31" and compared with
  // dates as text, which a shorter year would break.
  return year && *year >= 1000 && *year <= 9999 ? static_cast<int>(*year) : fallback;
}

Answer list_all_loans(Request& request) {
  const int year = year_of(request, current_year());
  return Answer::json(get_db([&](SQLite::Database& db) { return list_loans(db, year); }));
}

Answer get_loan(Request& request) {
  const std::int64_t id = request.int_param("id");
  const int year = year_of(request, current_year());
  return Answer::json(get_db([&](SQLite::Database& db) { return loan_object(db, id, year); }));
}

Answer add_loan(Request& request) {
  const LoanInput input = read_new_loan(object_body(request));
  const std::int64_t id = get_db([&](SQLite::Database& db) { return create_loan(db, input); });
  return Answer::success({{"id", id}});
}

Answer change_loan(Request& request) {
  const std::int64_t id = request.int_param("id");
  const LoanInput input = read_loan_change(object_body(request));
  get_db([&](SQLite::Database& db) { update_loan(db, id, input); });
  return Answer::success();
}

Answer remove_loan(Request& request) {
  const std::int64_t id = request.int_param("id");
  get_db([&](SQLite::Database& db) { delete_loan(db, id); });
  return Answer::success();
}

Answer next_payment(Request& request) {
  const std::int64_t id = request.int_param("id");
  const auto text = request.query_value("total");
  // A missing, blank or unreadable total becomes nullopt, and suggest_payment then uses the
  // regular payment. An amount beyond the books' limit is still refused.
  const std::optional<Cents> total = text && !trimmed(*text).empty() ? loan_amount(Json(*text)) : std::nullopt;
  const SuggestedPayment next = get_db([&](SQLite::Database& db) { return suggest_payment(db, id, total); });
  Json answer{{"balance", from_cents(next.balance_cents)},
              {"total", from_cents(next.total_cents)},
              {"interest", from_cents(next.split.interest_cents)},
              {"principal", from_cents(next.split.principal_cents)},
              {"escrow", from_cents(next.split.escrow_cents)}};
  // An excess is reported here with a note rather than refused, so the user sees it before trying
  // to record the payment.
  if (next.split.excess_cents > 0) {
    answer["excess"] = from_cents(next.split.excess_cents);
    answer["note"] = "This payment is $" + money_text(next.split.excess_cents) + " more than the $" +
                     money_text(next.balance_cents) + " still owed.";
  }
  return Answer::json(answer);
}

Answer record_event(Request& request) {
  const std::int64_t id = request.int_param("id");
  const LoanEventInput event = read_loan_event(object_body(request));
  // The returned loan shows interest for the current year. A payment dated in an earlier year
  // changes its balance but not that figure.
  const int year = current_year();
  // The loan is read again after the write and in the same transaction, so the answer already
  // includes the new event in its balance and payments.
  return get_db([&](SQLite::Database& db) {
    const std::int64_t event_id = record_loan_event(db, id, event);
    return Answer::success({{"id", event_id}, {"loan", loan_object(db, id, year)}});
  });
}

Answer delete_event(Request& request) {
  const std::int64_t id = request.int_param("id");
  const std::int64_t event_id = request.int_param("pid");
  const int year = current_year();
  return get_db([&](SQLite::Database& db) {
    delete_loan_event(db, id, event_id);
    // Read after the removal, so the balance has the deleted principal added back.
    return Answer::success({{"loan", loan_object(db, id, year)}});
  });
}

Answer loans_page(Request& request) {
  // Defaults to last year, unlike the API routes: opened during 2025 without a year, the page
  // shows 2024.
  const int year = year_of(request, current_year() - 1);
  return render_page("loans.html", get_db([&](SQLite::Database& db) { return loans_report(db, year); }));
}

}  // namespace

// The names in the patterns are the ones the handlers ask for through int_param, "id" for the loan
// and "pid" for the event, so rename them together.
void register_loan_routes(Router& r) {
  r.get("/api/loans",                              "list_loans",        list_all_loans);
  r.post("/api/loans",                             "create_loan",       add_loan);
  r.get("/api/loans/<int:id>",                     "get_loan",          get_loan);
  r.put("/api/loans/<int:id>",                     "update_loan",       change_loan);
  r.del("/api/loans/<int:id>",                     "delete_loan",       remove_loan);
  r.get("/api/loans/<int:id>/next",                "next_loan_payment", next_payment);
  r.post("/api/loans/<int:id>/payments",           "record_loan_event", record_event);
  r.del("/api/loans/<int:id>/payments/<int:pid>",  "delete_loan_event", delete_event);
  r.get("/reports/loans",                          "loans_report",      loans_page);
}

}  // namespace quilby
