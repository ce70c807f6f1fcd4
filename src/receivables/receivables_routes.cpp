#include "receivables/receivables_routes.h"

#include <SQLiteCpp/Database.h>

#include "base/columns.h"
#include "base/text.h"
#include "books/dates.h"
#include "documents/document_header.h"
#include "documents/document_parties.h"
#include "documents/entry_owner.h"
#include "ledger/json_body.h"
#include "receivables/invoice_payments.h"
#include "receivables/invoice_posting.h"
#include "receivables/invoice_records.h"
#include "receivables/invoices.h"
#include "receivables/receivables_reports.h"
#include "vault/get_db.h"

namespace quilby {

namespace {

Answer get_customers(Request&) {
  return Answer::json(get_db([](SQLite::Database& db) { return document_parties(db, "customer"); }));
}

Answer list_invoices_answer(Request& request) {
  const DocumentFilter filter = read_document_filter(request, "customer_id");
  const std::string today = today_iso();
  return Answer::json(get_db([&](SQLite::Database& db) { return list_invoices(db, filter, today); }));
}

Answer invoices_summary_answer(Request&) {
  const std::string today = today_iso();
  return Answer::json(get_db([&](SQLite::Database& db) { return invoices_summary(db, today); }));
}

Answer next_invoice_number(Request&) {
  return Answer::json(
      {{"invoice_number", get_db([](SQLite::Database& db) { return next_document_number(db, INVOICE_NUMBERS); })}});
}

Answer get_invoice(Request& request) {
  const std::int64_t id = request.int_param("id");
  const std::string today = today_iso();
  return Answer::json(get_db([&](SQLite::Database& db) { return invoice_detail(db, id, today); }));
}

Answer create_invoice_answer(Request& request) {
  const InvoiceInput input = read_invoice_body(object_body(request));
  const CreatedInvoice created = get_db([&](SQLite::Database& db) { return create_invoice(db, input); });
  return Answer::success({{"id", created.id}, {"invoice_number", created.invoice_number}});
}

Answer update_invoice_answer(Request& request) {
  const std::int64_t id = request.int_param("id");
  const InvoiceInput input = read_invoice_body(object_body(request));
  get_db([&](SQLite::Database& db) { update_invoice(db, id, input); });
  return Answer::success();
}

Answer delete_invoice_answer(Request& request) {
  const std::int64_t id = request.int_param("id");
  get_db([&](SQLite::Database& db) { delete_invoice(db, id); });
  return Answer::success();
}

Answer finalize_invoice_answer(Request& request) {
  const std::int64_t id = request.int_param("id");
  const std::int64_t txn_id = get_db([&](SQLite::Database& db) { return finalize_invoice(db, id); });
  return Answer::success({{"txn_id", txn_id}});
}

Answer record_payment_answer(Request& request) {
  const std::int64_t id = request.int_param("id");
  const PaymentInput input = read_payment_body(object_body(request));
  const RecordedPayment payment = get_db([&](SQLite::Database& db) { return record_payment(db, id, input); });
  return Answer::success(
      {{"txn_id", payment.txn_id}, {"status", payment.status}, {"amount_paid", from_cents(payment.amount_paid)}});
}

Answer delete_payment_answer(Request& request) {
  const std::int64_t id = request.int_param("id");
  const std::int64_t payment = request.int_param("pid");
  get_db([&](SQLite::Database& db) { delete_payment(db, id, payment); });
  return Answer::success();
}

// The body's date when it is a readable one, else today: a void is never refused for its date.
Answer void_invoice_answer(Request& request) {
  const std::int64_t id = request.int_param("id");
  const std::string date = void_date(request.json());
  const std::int64_t txn_id = get_db([&](SQLite::Database& db) { return void_invoice(db, id, date); });
  return Answer::success({{"txn_id", txn_id}});
}

Answer transaction_invoice_link_answer(Request& request) {
  const std::int64_t id = request.int_param("id");
  return Answer::json(get_db([&](SQLite::Database& db) { return entry_link(db, id); }));
}

}  // namespace

void register_receivables_routes(Router& r) {
  r.get("/api/customers",                                "get_customers",            get_customers);
  r.get("/api/invoices",                                 "list_invoices",            list_invoices_answer);
  r.get("/api/invoices/summary",                         "invoices_summary",         invoices_summary_answer);
  r.get("/api/invoices/next-number",                     "next_invoice_number",      next_invoice_number);
  r.get("/api/invoices/<int:id>",                        "get_invoice",              get_invoice);
  r.post("/api/invoices",                                "create_invoice",           create_invoice_answer);
  r.put("/api/invoices/<int:id>",                        "update_invoice",           update_invoice_answer);
  r.del("/api/invoices/<int:id>",                        "delete_invoice",           delete_invoice_answer);
  r.post("/api/invoices/<int:id>/finalize",              "finalize_invoice",         finalize_invoice_answer);
  r.post("/api/invoices/<int:id>/payments",              "record_payment",           record_payment_answer);
  r.del("/api/invoices/<int:id>/payments/<int:pid>",     "delete_payment",           delete_payment_answer);
  r.post("/api/invoices/<int:id>/void",                  "void_invoice",             void_invoice_answer);
  r.get("/api/transactions/<int:id>/invoice-link",       "transaction_invoice_link", transaction_invoice_link_answer);
  r.get("/invoices/<int:id>/print",                      "print_invoice",            detail::print_invoice);
  r.get("/api/reports/ar-aging",                         "ar_aging_json",            detail::ar_aging_json);
  r.get("/reports/ar-aging",                             "ar_aging_page",            detail::ar_aging_page);
  r.get("/api/statements/<int:customer_id>",             "statement_json",           detail::statement_json);
  r.get("/statements/<int:customer_id>/print",           "print_statement",          detail::print_statement);
}

}  // namespace quilby
