#pragma once
// Money paid out against approved bills: each payment posts its own entry
// from the paying account to payables, and the bill's cached sums and status
// are re-derived after every change. Each writes its audit row; call inside
// the caller's transaction, which a refusal or a closed period rolls back
// whole.

#include <cstdint>

#include <SQLiteCpp/Database.h>

#include "documents/document_payments.h"
#include "documents/payment_flow.h"

namespace quilby {

// After the bill's state (404, 409), 400 for more than the balance and for
// the paying account.
RecordedPayment pay_bill(SQLite::Database& db, std::int64_t bill_id, const PaymentInput& input);

// Removes the payment and its entry; 409 when that entry is reconciled.
void delete_bill_payment(SQLite::Database& db, std::int64_t bill_id, std::int64_t payment_id);

// Payments and applied credits summed again from their rows; an open or paid
// bill becomes paid when they reach its total, else open.
void recalc_bill(SQLite::Database& db, std::int64_t bill_id);

}  // namespace quilby
