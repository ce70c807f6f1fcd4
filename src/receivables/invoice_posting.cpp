#include "receivables/invoice_posting.h"

#include <SQLiteCpp/Statement.h>

#include "base/refusal.h"
#include "books/audit.h"
#include "documents/control_accounts.h"
#include "documents/document_lines.h"
#include "documents/document_posting.h"
#include "documents/document_status.h"
#include "receivables/invoice_records.h"
#include "receivables/invoice_snapshot.h"
#include "settings/segment_rule.h"

namespace quilby {

std::int64_t finalize_invoice(SQLite::Database& db, std::int64_t id) {
  const Invoice invoice = existing_invoice(db, id);
  if (invoice.status != "draft") throw conflict("This invoice is already " + status_label(invoice.status) + ".");
  if (invoice.total <= 0) throw bad_request("An invoice must total more than zero before it can be finalized.");
  if (segment_error(db, invoice.property_tag)) {
    throw bad_request(
        "This company requires a Segment on every entry. Edit this draft and choose one before finalizing it.");
  }
  if (invoice_lines(db, id).empty()) throw bad_request("This invoice has no line items.");
  const Json before = invoice_snapshot(db, id);

  const std::vector<PostingLine> lines = document_entry_lines(db, INVOICE_LINES, id, control_account_id(db, RECEIVABLES_CONTROL),
                                                             invoice.total, {.control_debited = true, .control_first = true});
  const std::int64_t txn_id =
      post_document_entry(db, {.date = invoice.invoice_date,
                               .description = "Invoice " + invoice.invoice_number + " — " +
                                              customer_name(db, invoice).value_or("Customer"),
                               .reference = invoice.invoice_number,
                               .notes = invoice.memo,
                               .property_tag = invoice.property_tag,
                               .lines = lines});
  mark_document_posted(db, INVOICE_KIND, id, "open", "txn_id", txn_id);
  audit(db, "update", "invoice", id,
        "Finalized " + invoice.invoice_number + " (" + money_text(invoice.total) + ") — posted to the ledger",
        Json{{"before", before}, {"after", invoice_snapshot(db, id)}, {"txn_id", txn_id}});
  return txn_id;
}

std::int64_t void_invoice(SQLite::Database& db, std::int64_t id, const std::string& date) {
  const Invoice invoice = existing_invoice(db, id);
  if (invoice.status == "void") throw conflict("This invoice is already void.");
  if (invoice.status == "draft") {
    throw conflict("A draft invoice has not been posted — delete it instead of voiding it.");
  }
  if (invoice.paid > 0) {
    throw conflict("This invoice has payments recorded against it. Remove the payments first, then void it.");
  }
  const Json before = invoice_snapshot(db, id);
  const std::vector<PostingLine> lines = document_entry_lines(db, INVOICE_LINES, id, control_account_id(db, RECEIVABLES_CONTROL),
                                                             invoice.total, {.control_debited = false, .control_first = true});
  const std::int64_t txn_id = post_document_entry(db, {.date = date,
                                                       .description = "VOID — Invoice " + invoice.invoice_number,
                                                       .reference = invoice.invoice_number,
                                                       .property_tag = invoice.property_tag,
                                                       .lines = lines});
  mark_document_posted(db, INVOICE_KIND, id, "void", "void_txn_id", txn_id);
  audit(db, "update", "invoice", id,
        "Voided " + invoice.invoice_number + " (" + money_text(invoice.total) + ") — reversing entry posted",
        Json{{"before", before},
             {"after", invoice_snapshot(db, id)},
             {"void_txn_id", txn_id},
             {"original_txn_id", invoice.txn_id ? Json(*invoice.txn_id) : Json()}});
  return txn_id;
}

}  // namespace quilby
