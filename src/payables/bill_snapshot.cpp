#include "payables/bill_snapshot.h"

#include "ledger/document_status.h"
#include "payables/bill_records.h"

namespace quilby {

namespace {

std::string or_none(const std::string& text) { return text.empty() ? "(none)" : text; }

template <class Item, class Format>
std::string joined(const std::vector<Item>& items, Format format) {
  if (items.empty()) return "(none)";
  std::string text;
  for (const Item& item : items) text += (text.empty() ? "" : " | ") + format(item);
  return text;
}

}  // namespace

Json bill_snapshot(SQLite::Database& db, std::int64_t bill_id) {
  const auto found = find_bill(db, bill_id);
  if (!found) return nullptr;
  const Bill& bill = *found;
  Json snapshot = Json::object();
  snapshot["Bill number"] = or_none(bill.bill_number);
  snapshot["Vendor"] = vendor_name(db, bill).value_or("(none)");
  snapshot["Status"] = status_display(bill.status);
  snapshot["Bill date"] = bill.bill_date;
  snapshot["Due date"] = bill.due_date;
  snapshot["Terms"] = or_none(bill.terms);
  snapshot["Total"] = money_text(bill.total);
  snapshot["Paid"] = money_text(bill.paid);
  snapshot["Balance"] = money_text(shown_balance(bill));
  snapshot["Line items"] = joined(bill_lines(db, bill.id), [](const BillLine& line) {
    return (line.description.empty() ? "(no description)" : line.description) + " = " + money_text(line.amount) +
           " [" + (line.account_code && !line.account_code->empty() ? *line.account_code : "?") + "]";
  });
  snapshot["Payments"] = joined(bill_payments(db, bill.id), [](const DocumentPayment& payment) {
    return payment.paid_date + ": " + money_text(payment.amount);
  });
  if (!bill.memo.empty()) snapshot["Memo"] = bill.memo;
  if (!bill.property_tag.empty()) snapshot["Segment"] = bill.property_tag;
  snapshot["Ledger entry"] = bill.txn_id ? "#" + std::to_string(*bill.txn_id) : "(not posted)";
  if (bill.void_txn_id) snapshot["Reversing entry"] = "#" + std::to_string(*bill.void_txn_id);
  return snapshot;
}

}  // namespace quilby
