/*
 * Posts and voids invoices through the shared posting flow; both read the stored invoice by id
 * first, so a missing one is refused before any entry is made.
 */
#include "receivables/invoice_posting.h"

#include "documents/posting_flow.h"
#include "receivables/invoice_records.h"

namespace quilby {

namespace {

PostingDocument invoice_to_post(SQLite::Database& db, std::int64_t id) {
  const Invoice invoice = existing_invoice(db, id);
  return {invoice, invoice.customer_id, invoice.invoice_date, invoice.invoice_number};
}

}  // namespace

std::int64_t finalize_invoice(SQLite::Database& db, std::int64_t id) {
  return post_document(db, posting_flow(INVOICE_KIND), invoice_to_post(db, id));
}

std::int64_t void_invoice(SQLite::Database& db, std::int64_t id, const std::string& date) {
  return void_document(db, posting_flow(INVOICE_KIND), invoice_to_post(db, id), date);
}

}  // namespace quilby
