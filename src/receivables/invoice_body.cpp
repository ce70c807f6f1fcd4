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

Cents line_rate(const Json& line, const std::string& prefix) {
  auto it = line.find("rate");
  if (it == line.end()) return 0;
  Cents cents = 0;
  try {
    cents = to_cents(*it);
  } catch (const Refusal&) {
    throw bad_request(prefix + " has an invalid rate " + shown_value(*it) + ".");
  }
  if (cents < 0) throw bad_request(prefix + " rate must not be negative.");
  return cents;
}

const Json* member(const Json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

}  // namespace

InvoiceInput read_invoice_body(const Json& body) {
  InvoiceInput input;
  input.header = read_document_header(body, INVOICE_WORDS);
  const Json& lines = body["lines"];
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Json& line = lines[i];
    const int n = static_cast<int>(i + 1);
    const std::string prefix = "Line " + std::to_string(n);
    DocumentLine read;
    read.account_id = read_line_account(line, i + 1, INVOICE_WORDS);
    read.qty = line_quantity(member(line, "qty"), n);
    read.rate_cents = line_rate(line, prefix);
    const auto amount = line_amount_cents(read.qty, read.rate_cents);
    if (!amount) throw bad_request(prefix + " amount is too large.");
    read.amount_cents = *amount;
    read.description = document_text(line, "description");
    read.segment = document_text(line, "segment");
    input.lines.push_back(std::move(read));
  }
  const auto total = lines_total(input.lines);
  if (!total) throw bad_request("The invoice total is too large.");
  input.total = *total;
  input.invoice_number = document_text(body, "invoice_number");
  return input;
}

}  // namespace quilby
