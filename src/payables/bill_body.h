#pragma once
// Reading the body of a bill create or change request into native values,
// every check that needs no database in the order the user sees its
// sentences. Pure, safe from any thread.

#include <cstdint>
#include <string>
#include <vector>

#include "base/json.h"
#include "books/money.h"
#include "documents/document_header.h"
#include "documents/document_lines.h"

namespace quilby {

// party_id is the vendor; lines[].account_id the expense account
using BillInput = DraftInput;

BillInput read_bill_body(const Json& body);

}  // namespace quilby
