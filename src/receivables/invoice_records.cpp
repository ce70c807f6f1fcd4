/*
 * Ties the document layer's shared reads to invoices by passing the invoice kind, its lines and
 * its own members, so callers work with one Invoice type.
 */
#include "receivables/invoice_records.h"

#include "documents/document_balance.h"
#include "documents/document_parties.h"

namespace quilby {

namespace {

// Tells the shared reader which Invoice members receive the customer, the number and the date.
constexpr RecordMembers<Invoice> INVOICE_MEMBERS{&Invoice::customer_id, &Invoice::invoice_number,
                                                 &Invoice::invoice_date};

}  // namespace

Invoice existing_invoice(SQLite::Database& db, std::int64_t id) {
  return existing_document(db, INVOICE_KIND, INVOICE_MEMBERS, id);
}

std::vector<ShownLine> invoice_lines(SQLite::Database& db, std::int64_t invoice_id) {
  return shown_lines(db, INVOICE_LINES, invoice_id);
}

Cents invoice_balance(const Invoice& invoice) { return document_balance(invoice.status, invoice.total, invoice.paid); }

std::optional<std::string> customer_name(SQLite::Database& db, const Invoice& invoice) {
  return party_name(db, invoice.customer_id);
}

}  // namespace quilby
