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

struct InvoiceInput {
  DocumentHeader header{};       // party_id is the customer
  std::string invoice_number{};  // trimmed; blank: the next number, or the current one on edit
  std::vector<DocumentLine> lines{};
  Cents total = 0;
};

InvoiceInput read_invoice_body(const Json& body);

}  // namespace quilby
