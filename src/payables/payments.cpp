/*
 * Binds the shared document payment code to bills by passing BILL_KIND or its payment flow, so
 * recording, removing and re-summing payments follow the shared rules.
 */
#include "payables/payments.h"

#include <SQLiteCpp/Statement.h>

#include "documents/document_balance.h"
#include "documents/document_payments.h"
#include "documents/payment_flow.h"
#include "payables/bill_records.h"
#include "payables/bill_snapshot.h"

namespace quilby {

void recalc_bill(SQLite::Database& db, std::int64_t bill_id) { recalc_document(db, BILL_KIND, bill_id); }

RecordedPayment pay_bill(SQLite::Database& db, std::int64_t bill_id, const PaymentInput& input) {
  const Bill bill = existing_bill(db, bill_id);
  // The status, balance and vendor handed over are those from before the payment. The snapshot is
  // a callback, so the shared code decides when to take it.
  const std::int64_t txn_id = record_document_payment(
      db, payment_flow(BILL_KIND),
      {bill.id, bill.status, bill_balance(bill), bill_reference(bill), vendor_name(db, bill), bill.property_tag}, input,
      [&] { return bill_snapshot(db, bill_id); });
  return recorded_payment(db, BILL_KIND, bill_id, txn_id);
}

void delete_bill_payment(SQLite::Database& db, std::int64_t bill_id, std::int64_t payment_id) {
  remove_document_payment(db, payment_flow(BILL_KIND), bill_id, payment_id);
}

}  // namespace quilby
