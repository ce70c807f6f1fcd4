#include "documents/payment_flow.h"

#include "base/refusal.h"
#include "books/audit.h"
#include "documents/control_accounts.h"
#include "documents/document_balance.h"
#include "documents/document_payments.h"
#include "documents/document_posting.h"

namespace quilby {

std::int64_t record_document_payment(SQLite::Database& db, const PaymentFlow& flow, const PaidDocument& document,
                                     const PaymentInput& input, const std::function<Json()>& snapshot) {
  if (document.status == "draft") throw conflict(flow.draft_refusal);
  if (document.status == "void") throw conflict(flow.void_refusal);
  if (input.refusal) throw bad_request(*input.refusal);
  const std::string& date = input.date;
  const Cents amount = input.amount;
  if (amount > document.balance) {
    throw bad_request("That is more than the $" + money_text(document.balance) + " " + flow.over_balance);
  }
  const std::int64_t account = payment_account(db, input.account_id, flow.account);
  const std::string& memo = input.memo;
  const Json before = snapshot();
  const std::int64_t control = control_account_id(db, flow.control);
  if (flow.control_refusal && account == control) throw bad_request(flow.control_refusal);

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
  recalc_document(db, flow.kind, document.id);
  audit(db, "create", flow.audit_entity, document.id,
        "Payment " + money_text(amount) + " of " + date + " on " + document.reference,
        Json{{"before", before}, {"after", snapshot()}, {"txn_id", txn_id}});
  return txn_id;
}

}  // namespace quilby
