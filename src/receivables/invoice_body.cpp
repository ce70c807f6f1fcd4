#include "receivables/invoice_body.h"

#include "base/refusal.h"
#include "ledger/transaction_body.h"

namespace quilby {

namespace {

constexpr DocumentWords INVOICE_WORDS{"invoice_date",
                                      "An invoice date is required.",
                                      "invoice",
                                      "customer_id",
                                      "A customer is required.",
                                      "An invoice needs at least one line item.",
                                      "income_account_id",
                                      "an income account"};

const Json* member(const Json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

void price_line(const Json& body_line, int n, const std::string& prefix, DocumentLine& line) {
  line.qty = line_quantity(member(body_line, "qty"), n);
  line.rate_cents = line_rate_cents(body_line, prefix, true);
  price_document_line(line, prefix);
}

}  // namespace

InvoiceInput read_invoice_body(const Json& body) {
  return read_draft_body(body, INVOICE_WORDS, price_line, "The invoice total is too large.", "invoice_number");
}

}  // namespace quilby
