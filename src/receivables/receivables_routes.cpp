/*
 * Connects the receivables URLs with the code that answers them. Shared factories build the usual
 * document routes from the invoice kind or an invoice function, and the handlers written out here
 * cover the rest. Those handlers enter the database only through get_db. Reports and printed pages
 * come from the detail namespace.
 */
#include "receivables/receivables_routes.h"

#include <SQLiteCpp/Database.h>

#include "documents/document_routes.h"
#include "documents/document_rows.h"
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

// Only a suggestion for the form: create_invoice works the number out again when the body leaves
// it blank, and refuses one that has been taken meanwhile.
Answer next_invoice_number(Request&) {
  return Answer::json(
      {{"invoice_number", get_db([](SQLite::Database& db) { return next_document_number(db, INVOICE_NUMBERS); })}});
}

Answer create_invoice_answer(Request& request) {
  // Read outside get_db, so a malformed body is refused before the database is involved.
  const InvoiceInput input = read_invoice_body(object_body(request));
  const NumberedDocument created = get_db([&](SQLite::Database& db) { return create_invoice(db, input); });
  // The number is answered too, since for a blank input only create_invoice knows which one was
  // given.
  return Answer::success({{"id", created.id}, {"invoice_number", created.number}});
}

Answer transaction_invoice_link_answer(Request& request) {
  const std::int64_t id = request.int_param("id");
  return Answer::json(get_db([&](SQLite::Database& db) { return entry_link(db, id); }));
}

// Fixes the invoice kind, leaving the function of database, id and today that detail_route is
// given below.
Json invoice_detail(SQLite::Database& db, std::int64_t id, const std::string& today) {
  return document_detail(db, INVOICE_KIND, id, today);
}

}  // namespace

void register_receivables_routes(Router& r) {
  r.get("/api/customers",                                "get_customers",            parties_route("customer"));
  r.get("/api/invoices",                                 "list_invoices",            list_route(INVOICE_KIND));
  r.get("/api/invoices/summary",                         "invoices_summary",         summary_route(INVOICE_KIND));
  r.get("/api/invoices/next-number",                     "next_invoice_number",      next_invoice_number);
  r.get("/api/invoices/<int:id>",                        "get_invoice",              detail_route(invoice_detail));
  r.post("/api/invoices",                                "create_invoice",           create_invoice_answer);
  // Takes the body reader beside the writer, so an edit passes the same checks as a create.
  r.put("/api/invoices/<int:id>",                        "update_invoice",           update_route(read_invoice_body, update_invoice));
  r.del("/api/invoices/<int:id>",                        "delete_invoice",           delete_route(delete_invoice));
  r.post("/api/invoices/<int:id>/finalize",              "finalize_invoice",         post_route(finalize_invoice));
  r.post("/api/invoices/<int:id>/payments",              "record_payment",           payment_route(record_payment));
  // Both ids reach delete_payment, so a payment is looked for under its own invoice.
  r.del("/api/invoices/<int:id>/payments/<int:pid>",     "delete_payment",           delete_payment_route(delete_payment));
  // void_invoice needs a date besides the id, hence a different factory from the one finalize
  // uses.
  r.post("/api/invoices/<int:id>/void",                  "void_invoice",             void_route(void_invoice));
  // The id here is a ledger transaction's, not an invoice's.
  r.get("/api/transactions/<int:id>/invoice-link",       "transaction_invoice_link", transaction_invoice_link_answer);
  r.get("/invoices/<int:id>/print",                      "print_invoice",            detail::print_invoice);
  // Aging and statements each have two routes, JSON under /api and a page outside it, both fed by
  // the same computation.
  r.get("/api/reports/ar-aging",                         "ar_aging_json",            detail::ar_aging_json);
  r.get("/reports/ar-aging",                             "ar_aging_page",            detail::ar_aging_page);
  r.get("/api/statements/<int:customer_id>",             "statement_json",           detail::statement_json);
  r.get("/statements/<int:customer_id>/print",           "print_statement",          detail::print_statement);
}

}  // namespace quilby
