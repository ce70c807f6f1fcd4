/*
 * Turns HTTP requests about deposits into calls on the deposit records, and the results into JSON
 * answers or a printable page. Each handler reads its path numbers, query values and body before
 * it enters get_db, so malformed input is dealt with before any database work starts. The two
 * movement handlers reload the deposit in the same get_db call as the change, so the answer shows
 * the held amount that this change produced. Registration at the end ties the handlers to their
 * paths.
 */
#include "rental/deposit_routes.h"

#include <cctype>

#include "base/refusal.h"
#include "books/dates.h"
#include "ledger/json_body.h"
#include "rental/deposit_body.h"
#include "rental/deposit_changes.h"
#include "rental/deposit_report.h"
#include "rental/deposits.h"
#include "shell/pages.h"
#include "vault/get_db.h"

namespace quilby {

namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
// above 127 become where char is signed.
std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Must run inside the caller's get_db call. An id without a row becomes a refusal here, so
// handlers never have to test for an empty result.
Json reloaded(SQLite::Database& db, std::int64_t id) {
  std::optional<Deposit> deposit = load_deposit(db, id);
  if (!deposit) throw not_found("Deposit not found.");
  return deposit_json(*deposit);
}

Answer list_deposits_answer(Request& request) {
  DepositFilter filter;
  if (auto status = request.query_value("status")) {
    // "HELD" filters like "held", while an unknown value such as "open" leaves the filter unset
    // and lists every status instead of refusing.
    const std::string wanted = lower(*status);
    if (wanted == "held" || wanted == "closed") filter.status = wanted;
  }
  // An empty property_tag counts as no filter. Unlike the status, the tag keeps its case, since it
  // is matched exactly.
  if (auto tag = request.query_value("property_tag"); tag && !tag->empty()) filter.property_tag = *tag;
  return Answer::json(get_db([&](SQLite::Database& db) { return list_deposits(db, filter); }));
}

Answer receive_deposit_answer(Request& request) {
  const DepositInput input = read_deposit_body(object_body(request));
  const Receipt receipt = get_db([&](SQLite::Database& db) { return receive_deposit(db, input); });
  return Answer::success({{"id", receipt.id}, {"txn_id", receipt.txn_id}});
}

Answer get_deposit_answer(Request& request) {
  const std::int64_t id = request.int_param("id");
  return Answer::json(get_db([&](SQLite::Database& db) { return reloaded(db, id); }));
}

Answer edit_deposit_answer(Request& request) {
  const std::int64_t id = request.int_param("id");
  const DepositEdit edit = read_deposit_edit(object_body(request));
  get_db([&](SQLite::Database& db) { edit_deposit(db, id, edit); });
  return Answer::success();
}

Answer delete_deposit_answer(Request& request) {
  const std::int64_t id = request.int_param("id");
  get_db([&](SQLite::Database& db) { delete_deposit(db, id); });
  return Answer::success();
}

Answer add_event_answer(Request& request) {
  const std::int64_t id = request.int_param("id");
  const EventInput input = read_event_body(object_body(request));
  return get_db([&](SQLite::Database& db) {
    const std::int64_t event = add_deposit_event(db, id, input);
    return Answer::success({{"id", event}, {"deposit", reloaded(db, id)}});
  });
}

Answer remove_event_answer(Request& request) {
  const std::int64_t id = request.int_param("id");
  const std::int64_t event = request.int_param("eid");
  return get_db([&](SQLite::Database& db) {
    remove_deposit_event(db, id, event);
    return Answer::success({{"deposit", reloaded(db, id)}});
  });
}

Answer deposit_report_page(Request& request) {
  // A missing or unreadable date falls back to today instead of refusing the report.
  const std::string as_of = parse_iso_date(request.query_value("as_of").value_or("")).value_or(today_iso());
  // Only the exact text "1" includes closed deposits; "true" does not.
  const bool show_closed = request.query_value("closed").value_or("") == "1";
  return render_page("security_deposits.html",
                     get_db([&](SQLite::Database& db) { return deposit_report(db, as_of, show_closed); }));
}

}  // namespace

// The names inside the path patterns must stay the same as the keys the handlers pass to
// int_param, "id" and "eid".
void register_deposit_routes(Router& r) {
  r.get("/api/deposits",                                "list_deposits",        list_deposits_answer);
  r.post("/api/deposits",                               "create_deposit",       receive_deposit_answer);
  r.get("/api/deposits/<int:id>",                       "get_deposit",          get_deposit_answer);
  r.put("/api/deposits/<int:id>",                       "update_deposit",       edit_deposit_answer);
  r.del("/api/deposits/<int:id>",                       "delete_deposit",       delete_deposit_answer);
  r.post("/api/deposits/<int:id>/events",               "create_deposit_event", add_event_answer);
  r.del("/api/deposits/<int:id>/events/<int:eid>",      "delete_deposit_event", remove_event_answer);
  r.get("/reports/security-deposits",                   "security_deposits",    deposit_report_page);
}

}  // namespace quilby
