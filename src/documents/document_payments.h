#pragma once
// What payments against a document (invoice, bill) share: reading the
// payment body's date, amount and asset account in the order the user reads
// their sentences, and keeping the document's payment rows, each tied to its
// own journal entry. The database functions run inside the caller's transaction.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "books/money.h"

namespace quilby {

// A payment body read at the edge. A field of the wrong type is refused at
// once; a date or amount that makes no payment is kept as `refusal`, said
// after the document's state, so a draft is named before its body.
struct PaymentInput {
  std::string date{};                        // canonical
  Cents amount = 0;                          // greater than zero
  std::optional<std::int64_t> account_id{};  // none when absent, null, empty or not a number
  std::string memo{};                        // trimmed
  std::optional<std::string> refusal{};      // the first 400 of the date, then the amount
};

// The date is `paid_date`, or `date` when that is absent or empty: "A
// payment date is required." or "Invalid payment date {value} — expected
// YYYY-MM-DD."; the amount goes through to_cents, absent meaning 0: "Invalid
// payment amount {value}." or "The payment amount must be greater than
// zero.". Refuses (400) a date that is not text, an amount that is neither
// text nor a number, "Invalid bank_account_id {value}." for an id neither a
// whole number nor text, and "The memo must be text.".
PaymentInput read_payment_body(const Json& body);

// `value` through to_cents, null meaning 0: 400 "{invalid} {value}." when it
// is no amount, `not_positive` when it is not above zero.
Cents positive_amount(const Json& value, std::string_view invalid, const char* not_positive);

// The sentences of the account check; `wrong_type` begins the refusal of an
// account that is not an asset: "{wrong_type} \"{name}\" is a {type} account."
struct PaymentAccountWords {
  const char* missing;     // "A deposit account is required."
  const char* unknown;     // "Unknown or inactive deposit account."
  const char* wrong_type;  // "A payment must be deposited into an asset account."
};

// The active asset account `account_id` names; 400 otherwise.
std::int64_t payment_account(SQLite::Database& db, std::optional<std::int64_t> account_id,
                             const PaymentAccountWords& words);

// Where a kind of document keeps its payments. Names come from fixed tables
// of the program, never from a request.
struct PaymentTable {
  const char* table;         // invoice_payments
  const char* owner_column;  // invoice_id
};

struct DocumentPayment {
  std::int64_t id = 0;
  std::optional<std::int64_t> txn_id{};
  Cents amount = 0;
  std::string paid_date{};
};

void insert_payment(SQLite::Database& db, const PaymentTable& table, std::int64_t document_id, std::int64_t txn_id,
                    Cents amount, const std::string& paid_date);

// In paid_date, then id order.
std::vector<DocumentPayment> document_payments(SQLite::Database& db, const PaymentTable& table,
                                               std::int64_t document_id);

// The payment about to be removed: 404 "Payment not found." unless it
// belongs to the document, 409 when its entry is part of a completed
// reconciliation.
DocumentPayment removable_payment(SQLite::Database& db, const PaymentTable& table, std::int64_t document_id,
                                  std::int64_t payment_id);

// Deletes the payment row and its entry with the entry's lines.
void remove_payment(SQLite::Database& db, const PaymentTable& table, const DocumentPayment& payment);

}  // namespace quilby
