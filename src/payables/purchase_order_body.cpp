#include "payables/purchase_order_body.h"

#include <string_view>

#include "base/refusal.h"

namespace quilby {

namespace {

constexpr DocumentWords PO_WORDS{.date_key = "po_date",
                                 .date_required = "A PO date is required.",
                                 .date_word = "PO",
                                 .party_key = "vendor_id",
                                 .party_required = "A vendor is required.",
                                 .lines_required = "A purchase order needs at least one line item.",
                                 .line_account_key = "expense_account_id",
                                 .line_account = "an expense account",
                                 .has_due_date = false,
                                 .invalid_body = "Invalid request body.",
                                 .invalid_line_account = "has an invalid expense account.",
                                 .expected_key = "expected_date"};

// The shared quantity rule, with a null taken as absent and one sentence for
// every unreadable quantity.
double quantity(const Json& line, int n, const std::string& prefix) {
  auto it = line.find("qty");
  const Json* value = it == line.end() || it->is_null() ? nullptr : &*it;
  try {
    return line_quantity(value, n);
  } catch (const Refusal& refusal) {
    if (std::string_view(refusal.what()).ends_with("must not be negative.")) throw;
    throw bad_request(prefix + " has an invalid quantity.");
  }
}

void price_line(const Json& body_line, int n, const std::string& prefix, DocumentLine& line) {
  line.qty = quantity(body_line, n, prefix);
  line.rate_cents = line_rate_cents(body_line, prefix, false);
  price_document_line(line, prefix);
}

}  // namespace

PurchaseOrderInput read_purchase_order_body(const Json& body) {
  return read_draft_body(body, PO_WORDS, price_line, "The purchase order total is too large.", "po_number");
}

}  // namespace quilby
