#pragma once
// What happens to a loan after it is set up: a payment split into interest,
// principal and escrow, the lender paying a bill out of escrow, removing
// either again, and the split suggested for the next payment. Functions run
// inside the caller's transaction (get_db), so the balance a split is checked
// against is the one the payment is written on.

#include <cstdint>
#include <optional>

#include <SQLiteCpp/Database.h>

#include "rental/loan_arithmetic.h"
#include "rental/loan_body.h"

namespace quilby {

struct SuggestedPayment {
  Cents balance_cents = 0;
  Cents total_cents = 0;
  PaymentSplit split{};
};

// The split of `total_cents` (the regular payment when none) on the current
// balance. 404 for no loan.
SuggestedPayment suggest_payment(SQLite::Database& db, std::int64_t loan_id, std::optional<Cents> total_cents);

// Checks the event against the loan (400, 404), posts its entry and records
// it with its audit row. Answers the event's id.
std::int64_t record_loan_event(SQLite::Database& db, std::int64_t loan_id, const LoanEventInput& event);

// 404 for an event not of that loan; 409 when its entry is reconciled.
// Deletes the event and its entry.
void delete_loan_event(SQLite::Database& db, std::int64_t loan_id, std::int64_t event_id);

}  // namespace quilby
