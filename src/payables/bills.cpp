#include "payables/bills.h"

#include <SQLiteCpp/Statement.h>

#include "base/refusal.h"
#include "books/audit.h"
#include "documents/control_accounts.h"
#include "documents/document_checks.h"
#include "documents/document_drafts.h"
#include "documents/document_posting.h"
#include "documents/document_refusals.h"
#include "documents/document_status.h"
#include "payables/bill_records.h"
#include "payables/bill_snapshot.h"
#include "payables/purchase_orders.h"
#include "settings/segment_rule.h"

namespace quilby {

namespace {

std::string total_text(const BillInput& input) { return money_text(input.total); }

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
  const Json before = bill_snapshot(db, id);
  replace_draft(db, BILL_KIND, id, input, input.number);
  audit(db, "update", "bill", id, "Edited draft bill (" + total_text(input) + ")",
        Json{{"before", before}, {"after", bill_snapshot(db, id)}});
}

void delete_bill(SQLite::Database& db, std::int64_t id) {
  const Bill bill = existing_bill(db, id);
  if (bill.status != "draft") throw conflict(posted_delete_refusal(BILL_KIND));
  const Json before = bill_snapshot(db, id);
  reopen_converted_orders(db, id);
  delete_draft(db, BILL_KIND, id);
  audit(db, "delete", "bill", id,
        "Deleted draft bill " + (bill.bill_number.empty() ? std::string("(no number)") : bill.bill_number) + " (" +
            money_text(bill.total) + ") — never posted",
        Json{{"before", before}});
}

std::int64_t approve_bill(SQLite::Database& db, std::int64_t id) {
  const Bill bill = existing_bill(db, id);
  if (bill.status != "draft") throw conflict("This bill is already " + status_label(bill.status) + ".");
  if (bill.total <= 0) throw bad_request("A bill must total more than zero before it can be approved.");
  if (segment_error(db, bill.property_tag)) {
    throw bad_request(
        "This company requires a Segment on every entry. Edit this draft and choose one before approving it.");
  }
  if (amounts_by_account(db, BILL_LINES, id).empty()) throw bad_request("This bill has no line items.");

  const Json before = bill_snapshot(db, id);
  const std::int64_t payables = control_account_id(db, PAYABLES_CONTROL);
  const std::string reference = bill_reference(bill);
  Posting posting{.date = bill.bill_date,
                  .description = "Bill " + reference + " — " + vendor_name(db, bill).value_or("Vendor"),
                  .reference = reference,
                  .notes = bill.memo,
                  .property_tag = bill.property_tag,
                  .lines = document_entry_lines(db, BILL_LINES, id, payables, bill.total,
                                                {.control_debited = false, .control_first = false})};
  const std::int64_t txn_id = post_document_entry(db, posting);

  mark_document_posted(db, BILL_KIND, id, "open", "txn_id", txn_id);
  audit(db, "update", "bill", id,
        "Approved bill " + reference + " (" + money_text(bill.total) + ") — posted to the ledger",
        Json{{"before", before}, {"after", bill_snapshot(db, id)}, {"txn_id", txn_id}});
  return txn_id;
}

}  // namespace quilby
