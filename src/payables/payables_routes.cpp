/*
 * Connects the bill URLs to the functions that do the work and pulls in the route tables of the
 * neighbouring payables areas. Creating a bill and printing a remittance have handlers written out
 * here, which read the request first and then do their database work inside get_db. The other bill
 * routes come from shared factories such as list_route and update_route, which are given BILL_KIND
 * or the bill functions to call.
 */
#include "payables/payables_routes.h"

#include "documents/document_routes.h"
#include "ledger/json_body.h"
#include "payables/bill_list.h"
#include "payables/bills.h"
#include "payables/payables_report_routes.h"
#include "payables/payments.h"
#include "payables/purchase_order_routes.h"
#include "payables/recurring_bill_routes.h"
#include "payables/remittance.h"
#include "payables/vendor_credit_routes.h"
#include "shell/pages.h"
#include "vault/get_db.h"

namespace quilby {

namespace {

// The body is read before get_db, so a body that read_bill_body refuses never reaches the
// database.
Answer create_bill_answer(Request& request) {
  const BillInput input = read_bill_body(object_body(request));
  const std::int64_t id = get_db([&](SQLite::Database& db) { return create_bill(db, input); });
  return Answer::success({{"id", id}});
}

Answer print_remittance(Request& request) {
  const std::int64_t id = request.int_param("id");
  const std::int64_t payment = request.int_param("pid");
  const auto values = get_db([&](SQLite::Database& db) { return remittance_values(db, id, payment); });
  // An empty result becomes a plain-text 404, as this address serves a printable page and not
  // JSON.
  if (!values) return Answer::text("Payment not found", 404);
  return render_page("remittance_print.html", *values);
}

}  // namespace

void register_payables_routes(Router& r) {
  register_payables_report_routes(r);
  r.get("/api/vendors",                           "get_vendors",         parties_route("vendor"));
  r.get("/api/bills",                             "list_bills",          list_route(BILL_KIND));
  r.get("/api/bills/summary",                     "bills_summary",       summary_route(BILL_KIND));
  r.get("/api/bills/<int:id>",                    "get_bill",            detail_route(bill_detail));
  r.post("/api/bills",                            "create_bill",         create_bill_answer);
  r.put("/api/bills/<int:id>",                    "update_bill",         update_route(read_bill_body, update_bill));
  r.del("/api/bills/<int:id>",                    "delete_bill",         delete_route(delete_bill));
  r.post("/api/bills/<int:id>/post",              "post_bill",           post_route(approve_bill));
  r.post("/api/bills/<int:id>/payments",          "pay_bill",            payment_route(pay_bill));
  r.del("/api/bills/<int:id>/payments/<int:pid>", "delete_bill_payment", delete_payment_route(delete_bill_payment));
  r.post("/api/bills/<int:id>/void",              "void_bill",           void_route(void_bill));
  r.get("/bills/<int:id>/remittance/<int:pid>",   "print_remittance",    print_remittance);
  // These calls add their routes to the same router, so one call to this function registers them
  // along with the bill routes.
  register_vendor_credit_routes(r);
  register_purchase_order_routes(r);
  register_recurring_bill_routes(r);
}

}  // namespace quilby
