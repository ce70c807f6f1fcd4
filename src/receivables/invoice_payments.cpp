/*
 * Hands customer payments to the shared document payment code under the invoice's flow, passing
 * along the facts it needs from the invoice, such as the status and the open balance.
 */
#include "receivables/invoice_payments.h"

#include <SQLiteCpp/Statement.h>

#include "documents/document_payments.h"
#include "documents/payment_flow.h"
#include "receivables/invoice_records.h"
#include "receivables/invoice_snapshot.h"

namespace quilby {

RecordedPayment record_payment(SQLite::Database& db, std::int64_t invoice_id, const PaymentInput& input) {
  const Invoice invoice = existing_invoice(db, invoice_id);
  // The snapshot goes in as a callback, so it pictures the rows as they stand at the moment the
  // payment code asks for it.
  const std::int64_t txn_id =
      record_document_payment(db, payment_flow(INVOICE_KIND),
                              {invoice.id, invoice.status, invoice.total - invoice.paid, invoice.invoice_number,
                               customer_name(db, invoice), invoice.property_tag},
                              input, [&] { return invoice_snapshot(db, invoice_id); });
  return recorded_payment(db, INVOICE_KIND, invoice_id, txn_id);
}

void delete_payment(SQLite::Database& db, std::int64_t invoice_id, std::int64_t payment_id) {
  remove_document_payment(db, payment_flow(INVOICE_KIND), invoice_id, payment_id);
}

}  // namespace quilby
