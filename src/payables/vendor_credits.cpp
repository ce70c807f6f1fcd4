/*
 * Takes a vendor credit from draft to posted to void. Draft work goes through the shared draft
 * helpers and posting through the shared posting flow, both told by VENDOR_CREDIT_KIND which
 * documents they handle. Editing and deleting first load the stored row and refuse anything but a
 * draft, since a posted credit already has an entry in the books that its row must keep matching.
 */
#include "payables/vendor_credits.h"

#include <SQLiteCpp/Statement.h>

#include "base/refusal.h"
#include "books/audit.h"
#include "documents/document_checks.h"
#include "documents/document_drafts.h"
#include "documents/document_kinds.h"
#include "documents/document_refusals.h"
#include "documents/posting_flow.h"
#include "payables/vendor_credit_records.h"

namespace quilby {

namespace {

// Loads the stored row for both posting and voiding, so a missing credit is refused before either
// flow starts. A credit with id 12 and no number goes into the flow under the reference "VC#12".
PostingDocument credit_to_post(SQLite::Database& db, std::int64_t id) {
  const VendorCredit credit = existing_credit(db, id);
  return {{.id = credit.id,
           .status = credit.status,
           .memo = credit.memo,
           .property_tag = credit.property_tag,
           .total = credit.total,
           .txn_id = credit.txn_id},
          credit.vendor_id,
          credit.credit_date,
          credit_reference(credit)};
}

}  // namespace

std::int64_t create_vendor_credit(SQLite::Database& db, const VendorCreditInput& input) {
  // The references are checked before the draft is written; the audit row comes last because it
  // needs the new id.
  check_draft_references(db, VENDOR_CREDIT_KIND, input);
  const std::int64_t id = create_draft(db, VENDOR_CREDIT_KIND, input, input.number);
  audit(db, "create", "vendor_credit", id, "Created draft credit (" + money_text(input.total) + ")");
  return id;
}

void update_vendor_credit(SQLite::Database& db, std::int64_t id, const VendorCreditInput& input) {
  const VendorCredit credit = existing_credit(db, id);
  if (credit.status != "draft") {
    throw conflict(kind_refusals(VENDOR_CREDIT_KIND).not_a_draft);
  }
  // Reached only for a draft, so a posted credit is refused for its status even when the input has
  // bad references too.
  check_draft_references(db, VENDOR_CREDIT_KIND, input);
  replace_draft(db, VENDOR_CREDIT_KIND, id, input, input.number);
  audit(db, "update", "vendor_credit", id, "Edited draft credit (" + money_text(input.total) + ")");
}

void delete_vendor_credit(SQLite::Database& db, std::int64_t id) {
  const VendorCredit credit = existing_credit(db, id);
  if (credit.status != "draft") throw conflict("This credit memo has been posted. Void it instead.");
  delete_draft(db, VENDOR_CREDIT_KIND, id);
  audit(db, "delete", "vendor_credit", id, "Deleted draft credit memo");
}

std::int64_t post_vendor_credit(SQLite::Database& db, std::int64_t id) {
  return post_document(db, posting_flow(VENDOR_CREDIT_KIND), credit_to_post(db, id));
}

std::int64_t void_vendor_credit(SQLite::Database& db, std::int64_t id, const std::string& void_date) {
  // The callback adds the one condition special to credits: a single application row is enough to
  // refuse, so the query stops at the first. It refuses by throwing, which abandons the void.
  return void_document(db, posting_flow(VENDOR_CREDIT_KIND), credit_to_post(db, id), void_date, [&] {
    SQLite::Statement applied(db, "SELECT 1 FROM vendor_credit_applications WHERE credit_id = ? LIMIT 1");
    applied.bind(1, id);
    if (applied.executeStep()) {
      throw conflict("This credit has been applied to bills. Unapply it from every bill first, then void it.");
    }
  });
}

}  // namespace quilby
