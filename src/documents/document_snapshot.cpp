#include "documents/document_snapshot.h"

#include "books/money.h"

namespace quilby {

std::string text_or_none(const std::string& text) { return text.empty() ? "(none)" : text; }

void put_snapshot_ending(Json& snapshot, const SnapshotEnding& ending) {
  snapshot["Payments"] = joined_or_none(ending.payments, [](const DocumentPayment& payment) {
    return payment.paid_date + ": " + money_text(payment.amount);
  });
  if (!ending.memo.empty()) snapshot["Memo"] = ending.memo;
  if (!ending.property_tag.empty()) snapshot["Segment"] = ending.property_tag;
  snapshot["Ledger entry"] = ending.txn_id ? "#" + std::to_string(*ending.txn_id) : "(not posted)";
  if (ending.void_txn_id) snapshot["Reversing entry"] = "#" + std::to_string(*ending.void_txn_id);
}

}  // namespace quilby
