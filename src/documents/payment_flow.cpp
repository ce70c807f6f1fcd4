/*
 * Records and removes payments, keeping the payment row, its ledger entry, the document's balance
 * and the audit row in step. Recording posts the entry first because the payment row stores its
 * id, then recalculates the document and audits it. Removal looks up the payment and document
 * before deleting, then recalculates and audits in the same way. recorded_payment reads back what
 * a recording left.
 */
#include "documents/payment_flow.h"

#include <stdexcept>

#include "base/refusal.h"
#include "books/audit.h"
#include "documents/control_accounts.h"
#include "documents/document_balance.h"
#include "documents/document_payments.h"
#include "documents/document_posting.h"
#include "documents/document_record.h"
#include "documents/document_refusals.h"
#include "documents/document_snapshot.h"

namespace quilby {

const PaymentFlow& payment_flow(const DocumentKind& kind) {
  for (const PaymentFlow& flow : PAYMENT_FLOWS) {
    // Kinds are matched by address, so the caller must pass the descriptor itself; a copy would
    // not be found.
    if (&flow.kind == &kind) return flow;
  }
  throw std::logic_error(std::string("no payments for ") + kind.label);
}

std::int64_t record_document_payment(SQLite::Database& db, const PaymentFlow& flow, const PaidDocument& document,
                                     const PaymentInput& input, const std::function<Json()>& snapshot) {
  const PaymentRefusals& refusals = kind_refusals(flow.kind).payment;
  if (document.status == "draft") throw conflict(refusals.draft);
  if (document.status == "void") throw conflict(voided_refusal(flow.kind));
  // A fault found while reading the input is held until here, so that a draft or voided document
  // is refused for its state first.
  if (input.refusal) throw bad_request(*input.refusal);
  const std::string& date = input.date;
  const Cents amount = input.amount;
  // Paying the exact balance is allowed: against 5000 cents, 5000 passes and 5001 is refused.
  if (amount > document.balance) {
    throw bad_request("That is more than the $" + money_text(document.balance) + " " + refusals.over_balance);
  }
  const std::int64_t account = payment_account(db, input.account_id, refusals.account);
  const std::string& memo = input.memo;
  // Has to be taken before the first write, or the audit row would show the payment in both
  // pictures.
  const Json before = snapshot();
  const std::int64_t control = control_account_id(db, flow.control);
  // With one account on both sides the entry would cancel itself, lowering the document's balance
  // but not the control account's. Kinds without a sentence for this skip the check.
  if (refusals.control && account == control) throw bad_request(refusals.control);

  // For 5000 received on an invoice the chosen account is debited and the control account
  // credited; for 5000 paid on a bill the sides swap. The entry lists the debit line first in both
  // cases.
  const PostingLine bank = flow.money_in ? PostingLine{.account_id = account, .debit = amount}
                                         : PostingLine{.account_id = account, .credit = amount};
  const PostingLine other = flow.money_in ? PostingLine{.account_id = control, .credit = amount}
                                          : PostingLine{.account_id = control, .debit = amount};
  const std::int64_t txn_id = post_document_entry(
      db, {.date = date,
           .description = std::string("Payment — ") + flow.noun + " " + document.reference +
                          (document.party ? " — " + *document.party : ""),
           .reference = document.reference,
           .notes = memo,
           .property_tag = document.property_tag,
           .lines = flow.money_in ? std::vector<PostingLine>{bank, other} : std::vector<PostingLine>{other, bank}});
  insert_payment(db, *flow.kind.payments, document.id, txn_id, amount, date);
  // The picture after the payment is read from the database, so the recalculation must come before
  // the audit.
  recalc_document(db, flow.kind, document.id);
  audit(db, "create", flow.audit_entity, document.id,
        "Payment " + money_text(amount) + " of " + date + " on " + document.reference,
        Json{{"before", before}, {"after", snapshot()}, {"txn_id", txn_id}});
  return txn_id;
}

void remove_document_payment(SQLite::Database& db, const PaymentFlow& flow, std::int64_t id, std::int64_t payment_id) {
  // This local value outlives the deleted row and supplies the amount, date and entry id for the
  // audit.
  const DocumentPayment payment = removable_payment(db, *flow.kind.payments, id, payment_id);
  const DocumentRow row = existing_document_row(db, flow.kind, id);
  const std::string number = row.number.empty() ? flow.kind.empty_number : row.number;
  const Json before = document_snapshot(db, flow.kind, id);
  remove_payment(db, *flow.kind.payments, payment);
  recalc_document(db, flow.kind, id);
  Json details{{"before", before},
               {"after", document_snapshot(db, flow.kind, id)},
               {"txn_id", payment.txn_id ? Json(*payment.txn_id) : Json()}};
  if (flow.audit_details) {
    details["amount_cents"] = payment.amount;
    details["paid_date"] = payment.paid_date;
    // Keeps the number as stored, even if empty, whereas the summary uses the substitute text.
    details[flow.kind.number_column] = row.number;
  }
  audit(db, "delete", flow.audit_entity, id,
        "Removed payment " + money_text(payment.amount) + " of " + payment.paid_date + " from " + number, details);
}

RecordedPayment recorded_payment(SQLite::Database& db, const DocumentKind& kind, std::int64_t id, std::int64_t txn_id) {
  // Read afresh, since values the caller loaded earlier predate the payment.
  const DocumentRow row = existing_document_row(db, kind, id);
  return {txn_id, row.record.status, row.record.paid};
}

}  // namespace quilby
