#pragma once
// Reading the body of a purchase order create or edit request: the shared
// draft header with the expected date, and lines priced as quantity × rate.
// Pure, safe from any thread.

#include "base/json.h"
#include "documents/document_lines.h"

namespace quilby {

// number is the trimmed po_number ('' to generate one); header.expected_date
// is '' when none was given.
using PurchaseOrderInput = DraftInput;

PurchaseOrderInput read_purchase_order_body(const Json& body);

}  // namespace quilby
