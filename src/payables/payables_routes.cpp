#include "payables/payables_routes.h"

#include "documents/document_header.h"
#include "documents/document_parties.h"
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

Answer get_vendors(Request&) {
  return Answer::json(get_db([](SQLite::Database& db) { return document_parties(db, "vendor"); }));
}

Answer list_bills_answer(Request& request) {
  const DocumentFilter filter = read_document_filter(request, "vendor_id");
  return Answer::json(get_db([&](SQLite::Database& db) { return list_bills(db, filter); }));
}

Answer bills_summary_answer(Request&) {
  return Answer::json(get_db([](SQLite::Database& db) { return bills_summary(db); }));
}

Answer get_bill(Request& request) {
  const std::int64_t id = request.int_param("id");
  return Answer::json(get_db([&](SQLite::Database& db) { return bill_detail(db, id); }));
}

Answer create_bill_answer(Request& request) {
  const BillInput input = read_bill_body(object_body(request));
  const std::int64_t id = get_db([&](SQLite::Database& db) { return create_bill(db, input); });
  return Answer::success({{"id", id}});
}

Answer update_bill_answer(Request& request) {
  const std::int64_t id = request.int_param("id");
  const BillInput input = read_bill_body(object_body(request));
  get_db([&](SQLite::Database& db) { update_bill(db, id, input); });
  return Answer::success();
}

Answer delete_bill_answer(Request& request) {
  const std::int64_t id = request.int_param("id");
  get_db([&](SQLite::Database& db) { delete_bill(db, id); });
  return Answer::success();
}

Answer post_bill(Request& request) {
  const std::int64_t id = request.int_param("id");
  const std::int64_t txn_id = get_db([&](SQLite::Database& db) { return approve_bill(db, id); });
  return Answer::success({{"txn_id", txn_id}});
}

Answer pay_bill_answer(Request& request) {
  const std::int64_t id = request.int_param("id");
  const PaymentInput input = read_payment_body(object_body(request));
  const PaymentRecorded paid = get_db([&](SQLite::Database& db) { return pay_bill(db, id, input); });
  return Answer::success(
      {{"txn_id", paid.txn_id}, {"status", paid.status}, {"amount_paid", from_cents(paid.amount_paid)}});
}

Answer delete_bill_payment_answer(Request& request) {
  const std::int64_t id = request.int_param("id");
  const std::int64_t payment = request.int_param("pid");
  get_db([&](SQLite::Database& db) { delete_bill_payment(db, id, payment); });
  return Answer::success();
}

Answer void_bill_answer(Request& request) {
  const std::int64_t id = request.int_param("id");
  const std::string date = void_date(request.json());
  const std::int64_t txn_id = get_db([&](SQLite::Database& db) { return void_bill(db, id, date); });
  return Answer::success({{"txn_id", txn_id}});
}

Answer print_remittance(Request& request) {
  const std::int64_t id = request.int_param("id");
  const std::int64_t payment = request.int_param("pid");
  const auto values = get_db([&](SQLite::Database& db) { return remittance_values(db, id, payment); });
  if (!values) return Answer::text("Payment not found", 404);
  return render_page("remittance_print.html", *values);
}

}  // namespace

void register_payables_routes(Router& r) {
  register_payables_report_routes(r);
  r.get("/api/vendors",                           "get_vendors",         get_vendors);
  r.get("/api/bills",                             "list_bills",          list_bills_answer);
  r.get("/api/bills/summary",                     "bills_summary",       bills_summary_answer);
  r.get("/api/bills/<int:id>",                    "get_bill",            get_bill);
  r.post("/api/bills",                            "create_bill",         create_bill_answer);
  r.put("/api/bills/<int:id>",                    "update_bill",         update_bill_answer);
  r.del("/api/bills/<int:id>",                    "delete_bill",         delete_bill_answer);
  r.post("/api/bills/<int:id>/post",              "post_bill",           post_bill);
  r.post("/api/bills/<int:id>/payments",          "pay_bill",            pay_bill_answer);
  r.del("/api/bills/<int:id>/payments/<int:pid>", "delete_bill_payment", delete_bill_payment_answer);
  r.post("/api/bills/<int:id>/void",              "void_bill",           void_bill_answer);
  r.get("/bills/<int:id>/remittance/<int:pid>",   "print_remittance",    print_remittance);
  register_vendor_credit_routes(r);
  register_purchase_order_routes(r);
  register_recurring_bill_routes(r);
}

}  // namespace quilby
