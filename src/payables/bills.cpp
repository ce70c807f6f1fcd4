/*
 * Runs a bill through its life: draft, edit or delete, then approval and voiding. Draft changes
 * check first, write through the document layer and then audit with snapshots taken around the
 * write. Approval and voiding load the bill as a PostingDocument and leave the rest to the shared
 * posting flow.
 */
#include "payables/bills.h"

#include <SQLiteCpp/Statement.h>

#include "base/refusal.h"
#include "books/audit.h"
#include "documents/document_checks.h"
#include "documents/document_drafts.h"
#include "documents/document_refusals.h"
#include "documents/posting_flow.h"
#include "payables/bill_records.h"
#include "payables/bill_snapshot.h"
#include "payables/purchase_orders.h"

namespace quilby {

namespace {

std::string total_text(const BillInput& input) { return money_text(input.total); }

// Reads the bill afresh, so posting and voiding act on its stored vendor, date and reference and
// not on values from the request.
PostingDocument bill_to_post(SQLite::Database& db, std::int64_t id) {
  const Bill bill = existing_bill(db, id);
  return {bill, bill.vendor_id, bill.bill_date, bill_reference(bill)};
}

}  // namespace

std::int64_t create_bill(SQLite::Database& db, const BillInput& input) {
  check_draft_references(db, BILL_KIND, input);
  const std::int64_t id = create_draft(db, BILL_KIND, input, input.number);
  audit(db, "create", "bill", id, "Created draft bill (" + total_text(input) + ")",
        Json{{"after", bill_snapshot(db, id)}});
  return id;
}

void update_bill(SQLite::Database& db, std::int64_t id, const BillInput& input) {
  editable_draft(db, BILL_KIND, id);
  check_draft_references(db, BILL_KIND, input);
  // Taken before replace_draft overwrites the row and its lines; afterwards the old state could
  // not be read.
  const Json before = bill_snapshot(db, id);
  replace_draft(db, BILL_KIND, id, input, input.number);
  audit(db, "update", "bill", id, "Edited draft bill (" + total_text(input) + ")",
        Json{{"before", before}, {"after", bill_snapshot(db, id)}});
}

void delete_bill(SQLite::Database& db, std::int64_t id) {
  const Bill bill = existing_bill(db, id);
  if (bill.status != "draft") throw conflict(posted_delete_refusal(BILL_KIND));
  const Json before = bill_snapshot(db, id);
  // Done while the bill still exists, after the snapshot and ahead of the delete.
  reopen_converted_orders(db, id);
  delete_draft(db, BILL_KIND, id);
  audit(db, "delete", "bill", id,
        "Deleted draft bill " + (bill.bill_number.empty() ? std::string("(no number)") : bill.bill_number) + " (" +
            money_text(bill.total) + ") — never posted",
        Json{{"before", before}});
}

std::int64_t approve_bill(SQLite::Database& db, std::int64_t id) {
  return post_document(db, posting_flow(BILL_KIND), bill_to_post(db, id));
}

std::int64_t void_bill(SQLite::Database& db, std::int64_t id, const std::string& void_date) {
  const PostingDocument bill = bill_to_post(db, id);
  // A condition of bills alone, handed to the shared flow as a callback. It tests the credited
  // amount read by bill_to_post above.
  return void_document(db, posting_flow(BILL_KIND), bill, void_date, [&] {
    if (bill.record.credited > 0) {
      throw conflict("This bill has credit memos applied to it. Unapply the credits first, then void it.");
    }
  });
}

}  // namespace quilby
