/*
 * Creates, replaces and deletes invoice drafts through the shared draft code, adding the invoice
 * number series, the duplicate number refusal and the audit text. Each change runs in one order:
 * checks, write, audit row. A picture of the earlier state is drawn ahead of the write and one of
 * the new state after it.
 */
#include "receivables/invoices.h"

#include <SQLiteCpp/Statement.h>

#include "base/refusal.h"
#include "books/audit.h"
#include "documents/document_balance.h"
#include "documents/document_checks.h"
#include "documents/document_drafts.h"
#include "documents/document_refusals.h"
#include "ledger/posting.h"
#include "receivables/invoice_records.h"
#include "receivables/invoice_snapshot.h"
#include "settings/segment_rule.h"

namespace quilby {

namespace {

void check_number_free(SQLite::Database& db, const std::string& number, std::optional<std::int64_t> except_id) {
  if (document_number_used(db, INVOICE_NUMBERS, number, except_id)) {
    throw bad_request("Invoice number \"" + number + "\" is already used.");
  }
}

std::string draft_summary(const char* verb, const std::string& number, Cents total) {
  return std::string(verb) + " draft " + number + " (" + money_text(total) + ")";
}

}  // namespace

NumberedDocument create_invoice(SQLite::Database& db, const InvoiceInput& input) {
  check_draft_references(db, INVOICE_KIND, input);
  const std::string number = input.number.empty() ? next_document_number(db, INVOICE_NUMBERS) : input.number;
  // A generated number is checked just like a typed one, so neither can repeat a number in use.
  check_number_free(db, number, std::nullopt);

  const std::int64_t id = create_draft(db, INVOICE_KIND, input, number);
  audit(db, "create", "invoice", id, draft_summary("Created", number, input.total),
        Json{{"after", invoice_snapshot(db, id)}});
  return {id, number};
}

void update_invoice(SQLite::Database& db, std::int64_t id, const InvoiceInput& input) {
  const DocumentRow invoice = editable_draft(db, INVOICE_KIND, id);
  check_draft_references(db, INVOICE_KIND, input);
  const Json before = invoice_snapshot(db, id);
  const std::string number = input.number.empty() ? invoice.number : input.number;
  // The invoice's own id is left out of the search; otherwise an edit that keeps its number would
  // be refused as a duplicate of itself.
  check_number_free(db, number, id);

  replace_draft(db, INVOICE_KIND, id, input, number);
  audit(db, "update", "invoice", id, draft_summary("Edited", number, input.total),
        Json{{"before", before}, {"after", invoice_snapshot(db, id)}});
}

void delete_invoice(SQLite::Database& db, std::int64_t id) {
  const Invoice invoice = existing_invoice(db, id);
  if (invoice.status != "draft") {
    throw conflict(posted_delete_refusal(INVOICE_KIND));
  }
  // Must be drawn before delete_draft: afterwards there is no invoice left to picture, and this is
  // the only one the audit row keeps.
  const Json before = invoice_snapshot(db, id);
  delete_draft(db, INVOICE_KIND, id);
  audit(db, "delete", "invoice", id, draft_summary("Deleted", invoice.invoice_number, invoice.total) + " — never posted",
        Json{{"before", before}});
}

}  // namespace quilby
