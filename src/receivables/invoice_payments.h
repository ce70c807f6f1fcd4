#pragma once
// Customer payments against one invoice: each posts its own entry (debit the
// account the money went into, credit the A/R control account), and the
// invoice's paid amount and status are always re-derived from its payment
// rows. Call inside the caller's transaction; each writes its audit row.

#include <cstdint>
#include <string>

#include <SQLiteCpp/Database.h>

#include "documents/document_payments.h"
#include "documents/payment_flow.h"

namespace quilby {

// In order: 404, 409 for a draft or void invoice, then 400 for more than the
// balance and for the deposit account (an active asset account other than A/R).
RecordedPayment record_payment(SQLite::Database& db, std::int64_t invoice_id, const PaymentInput& input);

// 404 "Payment not found." unless the payment belongs to the invoice; 409
// when its entry is part of a completed reconciliation. Deletes the payment
// and its entry.
void delete_payment(SQLite::Database& db, std::int64_t invoice_id, std::int64_t payment_id);

}  // namespace quilby
