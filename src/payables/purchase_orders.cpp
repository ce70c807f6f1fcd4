/*
 * Carries purchase orders through their life: created open, then edited, cancelled or converted to
 * a draft bill. Changes to an existing order load it through existing_po and test its status
 * before the first write, and each change ends with an audit entry. A converted order keeps the id
 * of its bill, and reopen_converted_orders undoes that link when the bill is deleted. Rows and
 * lines are stored by the shared draft functions, with the expected date written in a step of its
 * own.
 */
#include "payables/purchase_orders.h"

#include <vector>

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"
#include "base/refusal.h"
#include "base/text.h"
#include "books/audit.h"
#include "books/dates.h"
#include "documents/document_checks.h"
#include "documents/document_drafts.h"
#include "documents/document_kinds.h"
#include "documents/document_numbers.h"
#include "documents/document_refusals.h"
#include "payables/purchase_order_records.h"

namespace quilby {

namespace {

constexpr NumberSeries PO_SERIES{"purchase_orders", "po_number", "PO"};
// Used when a conversion request names no terms.
constexpr const char* DEFAULT_TERMS = "Net 30";

std::string summary_total(const std::string& verb, const std::string& number, Cents total) {
  return verb + " " + number + " (" + money_text(total) + ")";
}

// except_id leaves out the order being edited; without it, saving an order under its present
// number would be refused as a duplicate.
void check_number_free(SQLite::Database& db, const std::string& number, std::optional<std::int64_t> except_id) {
  if (document_number_used(db, PO_SERIES, number, except_id)) {
    throw bad_request("PO number \"" + number + "\" is already used.");
  }
}

// The expected date sits outside the shared header columns.
void write_expected_date(SQLite::Database& db, std::int64_t id, const std::string& expected_date) {
  SQLite::Statement update(db, "UPDATE purchase_orders SET expected_date = ? WHERE id = ?");
  update.bind(1, expected_date);
  update.bind(2, id);
  update.exec();
}

// Status and bill link are written together, so a call without a bill id also clears an earlier
// link. Only conversion passes one.
void set_status(SQLite::Database& db, std::int64_t id, const std::string& status, std::optional<std::int64_t> bill_id) {
  SQLite::Statement update(db,
                           "UPDATE purchase_orders SET status = ?, converted_bill_id = ?, "
                           "updated_at = datetime('now') WHERE id = ?");
  update.bind(1, status);
  if (bill_id) {
    update.bind(2, *bill_id);
  } else {
    // In SQLiteCpp, bind with an index alone binds NULL.
    update.bind(2);
  }
  update.bind(3, id);
  update.exec();
}

}  // namespace

std::string next_po_number(SQLite::Database& db) { return next_document_number(db, PO_SERIES); }

NumberedDocument create_purchase_order(SQLite::Database& db, const PurchaseOrderInput& input) {
  check_draft_references(db, PURCHASE_ORDER_KIND, input);
  const std::string number = input.number.empty() ? next_po_number(db) : input.number;
  // A generated number goes through the same check as one that was typed in.
  check_number_free(db, number, std::nullopt);
  const std::int64_t id = insert_draft(db, PURCHASE_ORDER_KIND, input.header, number);
  // The row must be inserted before this step, as the expected date and the lines attach to its
  // new id.
  write_expected_date(db, id, input.header.expected_date);
  write_draft_lines(db, PURCHASE_ORDER_KIND, id, input.lines, input.total);
  audit(db, "create", "purchase_order", id, summary_total("Created", number, input.total));
  return {id, number};
}

void update_purchase_order(SQLite::Database& db, std::int64_t id, const PurchaseOrderInput& input) {
  const PurchaseOrder po = existing_po(db, id);
  if (po.status != "open") throw conflict("This PO is " + po.status + " and can no longer be edited.");
  check_draft_references(db, PURCHASE_ORDER_KIND, input);
  // An empty number in an edit keeps the present one, unlike in creation, where it asks for a new
  // one.
  const std::string number = input.number.empty() ? po.po_number : input.number;
  check_number_free(db, number, id);
  update_draft(db, PURCHASE_ORDER_KIND, id, input.header, number);
  write_expected_date(db, id, input.header.expected_date);
  write_draft_lines(db, PURCHASE_ORDER_KIND, id, input.lines, input.total);
  audit(db, "update", "purchase_order", id, summary_total("Edited", number, input.total));
}

void delete_purchase_order(SQLite::Database& db, std::int64_t id) {
  const PurchaseOrder po = existing_po(db, id);
  // Open and cancelled orders may both be deleted; only a converted one is held back.
  if (po.status == "converted") {
    throw conflict(
        "This PO was converted to a bill and is kept for the record. Cancel is not available; delete the bill "
        "instead if needed.");
  }
  delete_draft(db, PURCHASE_ORDER_KIND, id);
  audit(db, "delete", "purchase_order", id, "Deleted " + po.po_number);
}

void cancel_purchase_order(SQLite::Database& db, std::int64_t id) {
  const PurchaseOrder po = existing_po(db, id);
  if (po.status != "open") throw conflict("This PO is already " + po.status + ".");
  set_status(db, id, "cancelled", std::nullopt);
  audit(db, "update", "purchase_order", id, "Cancelled " + po.po_number);
}

// Falls back where a value is missing or unusable instead of refusing it. A bill_date of soon and
// terms of Net 15 with spaces around them give today's date and Net 15.
ConversionInput read_conversion_body(const Json& body) {
  ConversionInput input{today_iso(), DEFAULT_TERMS};
  if (!body.is_object()) return input;
  auto date = body.find("bill_date");
  if (date != body.end() && date->is_string()) {
    if (auto canonical = parse_iso_date(trimmed(date->get_ref<const std::string&>()))) input.bill_date = *canonical;
  }
  auto terms = body.find("terms");
  if (terms != body.end() && terms->is_string() && !trimmed(terms->get_ref<const std::string&>()).empty()) {
    input.terms = trimmed(terms->get_ref<const std::string&>());
  }
  return input;
}

std::int64_t convert_purchase_order(SQLite::Database& db, std::int64_t id, const ConversionInput& input) {
  const PurchaseOrder po = existing_po(db, id);
  if (po.status != "open") throw conflict("This PO is " + po.status + " and cannot be converted.");
  // The lines come from the stored order, not from the request, and the total is summed from them
  // again, so the bill's total matches the lines it receives.
  const std::vector<DocumentLine> lines = stored_document_lines(db, PURCHASE_ORDER_LINES, id);
  if (lines.empty()) throw bad_request("This PO has no line items.");
  const auto total = lines_total(lines);
  if (!total) throw bad_request("The purchase order total is too large.");

  // Order PO-12 with the memo Paint gives the bill memo From PO-12 — Paint, or just From PO-12
  // when its own memo is empty. A party_id of 0 stands for an order without a vendor.
  const DocumentHeader header{.date = input.bill_date,
                              .due_date = terms_due_date(input.terms, input.bill_date),
                              .party_id = po.vendor_id.value_or(0),
                              .terms = input.terms,
                              .memo = "From " + po.po_number + (po.memo.empty() ? "" : " — " + po.memo),
                              .property_tag = po.property_tag};
  // The bill is inserted before the order is marked, because set_status needs its id. Its number
  // is left empty.
  const std::int64_t bill_id = insert_draft(db, BILL_KIND, header, "");
  write_draft_lines(db, BILL_KIND, bill_id, lines, *total);
  // From here the order is no longer open, so a second conversion is refused and cannot produce
  // another bill.
  set_status(db, id, "converted", bill_id);
  audit(db, "update", "purchase_order", id, "Converted " + po.po_number + " to a draft bill",
        Json{{"bill_id", bill_id}});
  return bill_id;
}

// Without this the database refuses the bill's deletion through the PO's
// reference, although the PO's own refusal tells the user to delete the bill.
void reopen_converted_orders(SQLite::Database& db, std::int64_t bill_id) {
  SQLite::Statement query(db, "SELECT id, po_number FROM purchase_orders WHERE converted_bill_id = ?");
  query.bind(1, bill_id);
  // The matches are collected before any update, since set_status clears the very column the query
  // filters on, and changing it while stepping could disturb the results.
  std::vector<std::pair<std::int64_t, std::string>> orders;
  while (query.executeStep()) orders.emplace_back(query.getColumn(0).getInt64(), column_text(query.getColumn(1)));
  for (const auto& [id, number] : orders) {
    // Once open again, the order can be edited, cancelled or converted anew.
    set_status(db, id, "open", std::nullopt);
    audit(db, "update", "purchase_order", id, "Reopened " + number + " — its draft bill was deleted",
          Json{{"bill_id", bill_id}});
  }
}

}  // namespace quilby
