#include "payables/vendor_credits.h"

#include <SQLiteCpp/Statement.h>

#include "base/refusal.h"
#include "books/audit.h"
#include "documents/control_accounts.h"
#include "documents/document_checks.h"
#include "documents/document_drafts.h"
#include "documents/document_kinds.h"
#include "documents/document_parties.h"
#include "documents/document_posting.h"
#include "documents/document_refusals.h"
#include "payables/vendor_credit_records.h"
#include "settings/segment_rule.h"

namespace quilby {

namespace {

// The credit's entry: A/P debited for the total, each expense account
// credited for its lines; `reversing` swaps the sides.
Posting credit_posting(SQLite::Database& db, const VendorCredit& credit, bool reversing) {
  const std::int64_t payables = control_account_id(db, PAYABLES_CONTROL);
  const std::string reference = credit_reference(credit);
  return Posting{.date = credit.credit_date,
                 .description = "Vendor credit " + reference + " — " + party_name(db, credit.vendor_id).value_or("Vendor"),
                 .reference = reference,
                 .notes = credit.memo,
                 .property_tag = credit.property_tag,
                 .lines = document_entry_lines(db, VENDOR_CREDIT_LINES, credit.id, payables, credit.total,
                                               {.control_debited = !reversing, .control_first = true})};
}

}  // namespace

std::int64_t create_vendor_credit(SQLite::Database& db, const VendorCreditInput& input) {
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
  const VendorCredit credit = existing_credit(db, id);
  if (credit.status != "draft") throw conflict("This credit is already " + credit.status + ".");
  if (credit.total <= 0) throw bad_request("A credit memo must total more than zero.");
  if (segment_error(db, credit.property_tag)) {
    throw bad_request(
        "This company requires a Segment on every entry. Edit this draft and choose one before posting it.");
  }
  if (amounts_by_account(db, VENDOR_CREDIT_LINES, id).empty()) throw bad_request("This credit memo has no line items.");
  const std::int64_t txn_id = post_document_entry(db, credit_posting(db, credit, false));
  mark_document_posted(db, VENDOR_CREDIT_KIND, id, "open", "txn_id", txn_id);
  audit(db, "update", "vendor_credit", id,
        "Posted credit " + credit_reference(credit) + " (" + money_text(credit.total) + ") — reduced A/P",
        Json{{"txn_id", txn_id}});
  return txn_id;
}

std::int64_t void_vendor_credit(SQLite::Database& db, std::int64_t id, const std::string& void_date) {
  const VendorCredit credit = existing_credit(db, id);
  if (credit.status == "void") throw conflict("This credit memo is already void.");
  if (credit.status == "draft") throw conflict("A draft credit has not been posted — delete it instead.");
  SQLite::Statement applied(db, "SELECT 1 FROM vendor_credit_applications WHERE credit_id = ? LIMIT 1");
  applied.bind(1, id);
  if (applied.executeStep()) {
    throw conflict("This credit has been applied to bills. Unapply it from every bill first, then void it.");
  }
  Posting posting = credit_posting(db, credit, true);
  posting.date = void_date;
  posting.description = "VOID — Vendor credit " + credit_reference(credit);
  posting.notes.clear();
  const std::int64_t txn_id = post_document_entry(db, posting);
  mark_document_posted(db, VENDOR_CREDIT_KIND, id, "void", "void_txn_id", txn_id);
  audit(db, "update", "vendor_credit", id, "Voided credit " + credit_reference(credit), Json{{"void_txn_id", txn_id}});
  return txn_id;
}

}  // namespace quilby
