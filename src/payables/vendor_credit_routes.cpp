/*
 * Answers the HTTP requests on vendor credits by calling the credit functions and turning their
 * results into JSON. Each handler reads its path, query or body values first and only then enters
 * get_db, so input that cannot be read stops the request before the database callback runs. The
 * handlers catch nothing: a refusal thrown by a called function leaves through get_db and the
 * handler to whoever called the route.
 */
#include "payables/vendor_credit_routes.h"

#include "base/json_fields.h"
#include "base/text.h"
#include "documents/document_routes.h"
#include "payables/credit_applications.h"
#include "payables/vendor_credit_records.h"
#include "payables/vendor_credits.h"
#include "vault/get_db.h"

namespace quilby {

namespace {

Answer list_vendor_credits_answer(Request& request) {
  std::string status = trimmed(request.query_value("status").value_or(""));
  // std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
  // bytes, hence the cast first. After both steps " Open " arrives as "open", the form the list
  // function compares with the stored status.
  for (char& c : status) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // A missing vendor_id, or text that parse_whole_number turns down, becomes 0, which the list
  // takes as no vendor filter.
  const std::int64_t vendor = parse_whole_number(request.query_value("vendor_id").value_or("")).value_or(0);
  return Answer::json(get_db([&](SQLite::Database& db) { return list_vendor_credits(db, status, vendor); }));
}

Answer get_vendor_credit(Request& request) {
  const std::int64_t id = request.int_param("id");
  return Answer::json(get_db([&](SQLite::Database& db) { return vendor_credit_detail(db, id); }));
}

Answer create_vendor_credit_answer(Request& request) {
  const VendorCreditInput input = read_vendor_credit_body(request.body_json());
  // The new id is the callback's return value, carried out through get_db for the answer.
  const std::int64_t id = get_db([&](SQLite::Database& db) { return create_vendor_credit(db, input); });
  return Answer::success({{"id", id}});
}

Answer update_vendor_credit_answer(Request& request) {
  const std::int64_t id = request.int_param("id");
  const VendorCreditInput input = read_vendor_credit_body(request.body_json());
  get_db([&](SQLite::Database& db) { update_vendor_credit(db, id, input); });
  return Answer::success();
}

Answer delete_vendor_credit_answer(Request& request) {
  const std::int64_t id = request.int_param("id");
  get_db([&](SQLite::Database& db) { delete_vendor_credit(db, id); });
  return Answer::success();
}

Answer apply_vendor_credit_answer(Request& request) {
  const std::int64_t id = request.int_param("id");
  const Json body = request.json();
  const CreditApplied applied = get_db([&](SQLite::Database& db) { return apply_vendor_credit(db, id, body); });
  // Amounts are integer cents inside the program and pass through from_cents only here, where the
  // answer is built.
  return Answer::success({{"bill_status", applied.bill_status},
                          {"bill_credited", from_cents(applied.bill_credited)},
                          {"credit_remaining", from_cents(applied.credit_remaining)}});
}

Answer unapply_vendor_credit_answer(Request& request) {
  const std::int64_t id = request.int_param("id");
  // "aid" picks one application, while "id" remains the credit it belongs to in the path; both are
  // handed on.
  const std::int64_t application = request.int_param("aid");
  get_db([&](SQLite::Database& db) { unapply_vendor_credit(db, id, application); });
  return Answer::success();
}

}  // namespace

// The names inside the angle brackets must match the int_param calls of the handlers. Posting and
// voiding have no handler above: post_route and void_route wrap the credit functions directly, so
// those functions must keep the parameters the wrappers expect.
void register_vendor_credit_routes(Router& r) {
  r.get("/api/vendor-credits",                                "list_vendor_credits",   list_vendor_credits_answer);
  r.get("/api/vendor-credits/<int:id>",                       "get_vendor_credit",     get_vendor_credit);
  r.post("/api/vendor-credits",                               "create_vendor_credit",  create_vendor_credit_answer);
  r.put("/api/vendor-credits/<int:id>",                       "update_vendor_credit",  update_vendor_credit_answer);
  r.del("/api/vendor-credits/<int:id>",                       "delete_vendor_credit",  delete_vendor_credit_answer);
  r.post("/api/vendor-credits/<int:id>/post",                 "post_vendor_credit",    post_route(post_vendor_credit));
  r.post("/api/vendor-credits/<int:id>/void",                 "void_vendor_credit",    void_route(void_vendor_credit));
  r.post("/api/vendor-credits/<int:id>/apply",                "apply_vendor_credit",   apply_vendor_credit_answer);
  r.del("/api/vendor-credits/<int:id>/applications/<int:aid>", "unapply_vendor_credit", unapply_vendor_credit_answer);
}

}  // namespace quilby
