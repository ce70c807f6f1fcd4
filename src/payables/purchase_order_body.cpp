#include "payables/purchase_order_body.h"

#include <string_view>

#include "base/refusal.h"
#include "documents/document_refusals.h"

namespace quilby {

namespace {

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
  return read_kind_draft(body, PURCHASE_ORDER_KIND, price_line);
}

}  // namespace quilby
