/*
 * Connects the recurring bill addresses to the functions that read and change templates. Each
 * handler takes what it needs from the request first, does its database work in one get_db call,
 * then wraps the result as an answer. Refusals are not caught here, so they pass on to whatever
 * called the handler.
 */
#include "payables/recurring_bill_routes.h"

#include "books/dates.h"
#include "payables/recurring_bill_records.h"
#include "payables/recurring_bills.h"
#include "vault/get_db.h"

namespace quilby {

namespace {

Answer list_recurring(Request&) {
  return Answer::json(get_db([](SQLite::Database& db) { return list_recurring_bills(db); }));
}

Answer create_recurring(Request& request) {
  const RecurringBillInput input = read_recurring_bill_body(request.body_json());
  const std::int64_t id = get_db([&](SQLite::Database& db) { return create_recurring_bill(db, input); });
  return Answer::success({{"id", id}});
}

Answer update_recurring(Request& request) {
  const std::int64_t id = request.int_param("id");
  // The body is read before the database is opened, so a malformed body is refused even when the
  // id does not exist; the 404 comes only after that.
  const RecurringBillInput input = read_recurring_bill_body(request.body_json());
  get_db([&](SQLite::Database& db) { update_recurring_bill(db, id, input); });
  return Answer::success();
}

Answer delete_recurring(Request& request) {
  const std::int64_t id = request.int_param("id");
  get_db([&](SQLite::Database& db) { delete_recurring_bill(db, id); });
  return Answer::success();
}

Answer generate_recurring(Request& request) {
  const std::int64_t id = request.int_param("id");
  const std::int64_t bill_id = get_db([&](SQLite::Database& db) { return generate_recurring_bill(db, id); });
  return Answer::success({{"bill_id", bill_id}});
}

Answer run_recurring(Request&) {
  // Taken once, so every template in the run is measured against the same day even if midnight
  // passes meanwhile.
  const std::string today = today_iso();
  const auto made = get_db([&](SQLite::Database& db) { return run_recurring_bills(db, today); });
  // The count is the length of bill_ids; a run with nothing due answers 0 and an empty list.
  return Answer::success({{"generated", made.size()}, {"bill_ids", made}});
}

}  // namespace

void register_recurring_bill_routes(Router& r) {
  r.get("/api/recurring-bills",                     "list_recurring",     list_recurring);
  r.post("/api/recurring-bills",                    "create_recurring",   create_recurring);
  r.post("/api/recurring-bills/run",                "run_recurring",      run_recurring);
  r.put("/api/recurring-bills/<int:id>",            "update_recurring",   update_recurring);
  r.del("/api/recurring-bills/<int:id>",            "delete_recurring",   delete_recurring);
  r.post("/api/recurring-bills/<int:id>/generate",  "generate_recurring", generate_recurring);
}

}  // namespace quilby
