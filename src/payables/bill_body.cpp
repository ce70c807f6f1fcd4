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

void line_money(const Json& body_line, int, const std::string& prefix, DocumentLine& line) {
  line.amount_cents = line_amount(body_line, prefix);
}

}  // namespace

BillInput read_bill_body(const Json& body) {
  return read_draft_body(body, BILL_WORDS, line_money, "The bill total is too large.", "bill_number");
}

}  // namespace quilby
