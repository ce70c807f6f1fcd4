#pragma once
// Recording a payment against a posted document, written once for every kind
// that is paid: the state refusals, the date, amount, balance and account
// checks in the order the user reads their sentences, the entry between the
// paying or receiving account and the control account, the payment row, the
// recalculated balance and the audit row. Call inside the caller's
// transaction, which a refusal or a closed period rolls back whole.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "books/money.h"
#include "documents/document_kinds.h"
#include "documents/document_payments.h"

namespace quilby {

// How a kind's payments post and are audited; their refusals are the kind's
// entry of KIND_REFUSALS.
struct PaymentFlow {
  const DocumentKind& kind;
  const ControlAccountRule& control;
  bool money_in;               // the account is debited (a customer pays), else credited
  const char* noun;            // "Invoice": "Payment — Invoice 1001 — Ann Lee"
  const char* audit_entity;    // "invoice_payment"
  bool audit_details = false;  // a removal's audit row repeats the payment and the document number
};

inline constexpr PaymentFlow PAYMENT_FLOWS[] = {
    {INVOICE_KIND, RECEIVABLES_CONTROL, true, "Invoice", "invoice_payment", true},
    {BILL_KIND, PAYABLES_CONTROL, false, "Bill", "bill_payment"},
};

// The kind's entry of PAYMENT_FLOWS; invoices and bills have one.
const PaymentFlow& payment_flow(const DocumentKind& kind);

// The document as the payment sees it.
struct PaidDocument {
  std::int64_t id = 0;
  std::string status{};
  Cents balance = 0;
  std::string reference{};             // in the entry's description and reference and the audit summary
  std::optional<std::string> party{};  // appended to the description when known
  std::string property_tag{};
};

// `snapshot` reads the document for the audit row. Answers the entry's id.
std::int64_t record_document_payment(SQLite::Database& db, const PaymentFlow& flow, const PaidDocument& document,
                                     const PaymentInput& input, const std::function<Json()>& snapshot);

// 404 "Payment not found." unless the payment belongs to the document, 409
// when its entry is reconciled; then the payment and its entry go, the
// document is recalculated and the audit row "Removed payment {amount} of
// {date} from {number}" keeps the pictures before and after.
void remove_document_payment(SQLite::Database& db, const PaymentFlow& flow, std::int64_t id, std::int64_t payment_id);

// What the payment route answers: the entry, and the document as the
// payment left it (open or paid, the amount paid so far).
struct RecordedPayment {
  std::int64_t txn_id = 0;
  std::string status{};
  Cents amount_paid = 0;
};

// Reads the document back after the payment of entry `txn_id`.
RecordedPayment recorded_payment(SQLite::Database& db, const DocumentKind& kind, std::int64_t id, std::int64_t txn_id);

}  // namespace quilby
