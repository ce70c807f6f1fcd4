/*
 * Reads an invoice body through the shared draft reader, with price_line as the invoice's own way
 * to price a line.
 */
#include "receivables/invoice_body.h"

#include "documents/document_refusals.h"

namespace quilby {

namespace {

const Json* member(const Json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

void price_line(const Json& body_line, int n, const std::string& prefix, DocumentLine& line) {
  line.qty = line_quantity(member(body_line, "qty"), n);
  line.rate_cents = line_rate_cents(body_line, prefix, true);
  // Comes last because it works on the line whose quantity and rate were just set.
  price_document_line(line, prefix);
}

}  // namespace

InvoiceInput read_invoice_body(const Json& body) { return read_kind_draft(body, INVOICE_KIND, price_line); }

}  // namespace quilby
