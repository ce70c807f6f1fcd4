#pragma once
// Reading the body of a vendor credit create or change request into native
// values, every check that needs no database in the order the user sees its
// sentences. Pure, safe from any thread.

#include <string>
#include <vector>

#include "base/json.h"
#include "books/money.h"
#include "documents/document_header.h"
#include "documents/document_lines.h"

namespace quilby {

// party_id is the vendor; no terms, the due date is the credit date
using VendorCreditInput = DraftInput;

VendorCreditInput read_vendor_credit_body(const Json& body);

}  // namespace quilby
