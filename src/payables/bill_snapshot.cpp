#include "payables/bill_snapshot.h"

#include "documents/document_snapshot.h"
#include "documents/document_status.h"
#include "payables/bill_records.h"

namespace quilby {

Json bill_snapshot(SQLite::Database& db, std::int64_t bill_id) {
  const Bill bill = existing_bill(db, bill_id);
  Json snapshot = Json::object();
  snapshot["Bill number"] = text_or_none(bill.bill_number);
  snapshot["Vendor"] = vendor_name(db, bill).value_or("(none)");
  snapshot["Status"] = status_display(bill.status);
  snapshot["Bill date"] = bill.bill_date;
  snapshot["Due date"] = bill.due_date;
  snapshot["Terms"] = text_or_none(bill.terms);
  snapshot["Total"] = money_text(bill.total);
  snapshot["Paid"] = money_text(bill.paid);
  snapshot["Balance"] = money_text(bill_balance(bill));
  snapshot["Line items"] = joined_or_none(bill_lines(db, bill.id), [](const BillLine& line) {
    return (line.description.empty() ? "(no description)" : line.description) + " = " + money_text(line.amount) +
           " [" + (line.account_code && !line.account_code->empty() ? *line.account_code : "?") + "]";
  });
  put_snapshot_ending(snapshot, {bill_payments(db, bill.id), bill.memo, bill.property_tag, bill.txn_id, bill.void_txn_id});
  return snapshot;
}

}  // namespace quilby
