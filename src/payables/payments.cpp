#include "payables/payments.h"

#include <SQLiteCpp/Statement.h>

#include "base/refusal.h"
#include "books/audit.h"
#include "documents/control_accounts.h"
#include "documents/document_balance.h"
#include "documents/document_payments.h"
#include "documents/document_posting.h"
#include "documents/payment_flow.h"
#include "payables/bill_records.h"
#include "payables/bill_snapshot.h"

namespace quilby {

void recalc_bill(SQLite::Database& db, std::int64_t bill_id) { recalc_document(db, BILL_KIND, bill_id); }

RecordedPayment pay_bill(SQLite::Database& db, std::int64_t bill_id, const PaymentInput& input) {
  const Bill bill = existing_bill(db, bill_id);
  const std::int64_t txn_id = record_document_payment(
      db, payment_flow(BILL_KIND),
      {bill.id, bill.status, bill_balance(bill), bill_reference(bill), vendor_name(db, bill), bill.property_tag}, input,
      [&] { return bill_snapshot(db, bill_id); });
  return recorded_payment(db, BILL_KIND, bill_id, txn_id);
}

void delete_bill_payment(SQLite::Database& db, std::int64_t bill_id, std::int64_t payment_id) {
  remove_document_payment(db, payment_flow(BILL_KIND), bill_id, payment_id);
}

std::int64_t void_bill(SQLite::Database& db, std::int64_t bill_id, const std::string& void_date) {
  const Bill bill = existing_bill(db, bill_id);
  if (bill.status == "void") throw conflict("This bill is already void.");
  if (bill.status == "draft") throw conflict("A draft bill has not been posted — delete it instead of voiding it.");
  if (bill.paid > 0) {
    throw conflict("This bill has payments recorded against it. Remove the payments first, then void it.");
  }
  if (bill.credited > 0) {
    throw conflict("This bill has credit memos applied to it. Unapply the credits first, then void it.");
  }
  const Json before = bill_snapshot(db, bill_id);
  const std::int64_t payables = control_account_id(db, PAYABLES_CONTROL);
  const std::string reference = bill_reference(bill);
  Posting posting{.date = void_date,
                  .description = "VOID — Bill " + reference,
                  .reference = reference,
                  .property_tag = bill.property_tag,
                  .lines = document_entry_lines(db, BILL_LINES, bill_id, payables, bill.total,
                                                {.control_debited = true, .control_first = true})};
  const std::int64_t txn_id = post_document_entry(db, posting);

  mark_document_posted(db, BILL_KIND, bill_id, "void", "void_txn_id", txn_id);
  audit(db, "update", "bill", bill_id,
        "Voided bill " + reference + " (" + money_text(bill.total) + ") — reversing entry posted",
        Json{{"before", before},
             {"after", bill_snapshot(db, bill_id)},
             {"void_txn_id", txn_id},
             {"original_txn_id", bill.txn_id ? Json(*bill.txn_id) : Json()}});
  return txn_id;
}

}  // namespace quilby
