#pragma once
// Reading the body of an invoice create or change request into native
// values: every check that needs no database, in the order the user sees its
// sentences, and the priced amount of each line. Pure, safe from any thread.

#include <string>
#include <vector>

#include "base/json.h"
#include "books/money.h"
#include "documents/document_header.h"
#include "documents/document_lines.h"

namespace quilby {

// party_id is the customer; number: blank gives the next number, or keeps the current one on edit
using InvoiceInput = DraftInput;

InvoiceInput read_invoice_body(const Json& body);

}  // namespace quilby
