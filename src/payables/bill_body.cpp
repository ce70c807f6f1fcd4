/*
 * Supplies the shared draft reader with the bill kind and the rule for a line's money: an amount
 * in cents from zero to MAX_DOCUMENT_CENTS, with refusals that start with the caller's prefix.
 */
#include "payables/bill_body.h"

#include "base/refusal.h"
#include "documents/document_refusals.h"
#include "ledger/transaction_body.h"

namespace quilby {

namespace {

Cents line_amount(const Json& line, const std::string& prefix) {
  auto it = line.find("amount");
  // An absent amount counts as 0, while an explicit null is refused just below.
  if (it == line.end()) return 0;
  if (it->is_boolean() || it->is_null() || it->is_array() || it->is_object()) {
    throw bad_request(prefix + " amount must be a number.");
  }
  Cents cents = 0;
  // A refusal from the conversion is replaced by one that carries the prefix and the value as
  // sent.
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

BillInput read_bill_body(const Json& body) { return read_kind_draft(body, BILL_KIND, line_money); }

}  // namespace quilby
