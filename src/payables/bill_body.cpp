#include "payables/bill_body.h"

#include "base/refusal.h"
#include "ledger/transaction_body.h"

namespace quilby {

namespace {

constexpr DocumentWords BILL_WORDS{"bill_date",
                                   "A bill date is required.",
                                   "bill",
                                   "vendor_id",
                                   "A vendor is required.",
                                   "A bill needs at least one line item.",
                                   "expense_account_id",
                                   "an expense account"};

Cents line_amount(const Json& line, const std::string& prefix) {
  auto it = line.find("amount");
  if (it == line.end()) return 0;
  if (it->is_boolean() || it->is_null() || it->is_array() || it->is_object()) {
    throw bad_request(prefix + " amount must be a number.");
  }
  Cents cents = 0;
  try {
    cents = to_cents(*it);
  } catch (const Refusal&) {
    throw bad_request(prefix + " has an invalid amount " + shown_value(*it) + ".");
  }
  if (cents < 0) throw bad_request(prefix + " amount must not be negative.");
  if (cents > MAX_DOCUMENT_CENTS) throw bad_request(prefix + " has an invalid amount " + shown_value(*it) + ".");
  return cents;
}

}  // namespace

BillInput read_bill_body(const Json& body) {
  BillInput input;
  input.header = read_document_header(body, BILL_WORDS);
  const Json& lines = body["lines"];
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Json& line = lines[i];
    const std::string prefix = "Line " + std::to_string(i + 1);
    DocumentLine read;
    read.account_id = read_line_account(line, i + 1, BILL_WORDS);
    read.amount_cents = line_amount(line, prefix);
    read.description = document_text(line, "description");
    read.segment = document_text(line, "segment");
    input.lines.push_back(std::move(read));
  }
  const auto total = lines_total(input.lines);
  if (!total) throw bad_request("The bill total is too large.");
  input.total = *total;
  input.bill_number = document_text(body, "bill_number");
  return input;
}

}  // namespace quilby
