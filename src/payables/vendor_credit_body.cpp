#include "payables/vendor_credit_body.h"

#include "base/refusal.h"

namespace quilby {

namespace {

constexpr DocumentWords CREDIT_WORDS{.date_key = "credit_date",
                                     .date_required = "A credit date is required.",
                                     .date_word = "credit",
                                     .party_key = "vendor_id",
                                     .party_required = "A vendor is required.",
                                     .lines_required = "A credit memo needs at least one line item.",
                                     .line_account_key = "expense_account_id",
                                     .line_account = "an expense account",
                                     .has_due_date = false,
                                     .invalid_body = "Invalid request body.",
                                     .invalid_line_account = "has an invalid expense account."};

Cents line_amount(const Json& line, const std::string& prefix) {
  auto it = line.find("amount");
  if (it == line.end()) return 0;
  Cents cents = 0;
  try {
    cents = to_cents(*it);
  } catch (const Refusal&) {
    throw bad_request(prefix + " has an invalid amount.");
  }
  if (cents < 0) throw bad_request(prefix + " amount must not be negative.");
  if (cents > MAX_DOCUMENT_CENTS) throw bad_request(prefix + " has an invalid amount.");
  return cents;
}

void line_money(const Json& body_line, int, const std::string& prefix, DocumentLine& line) {
  line.amount_cents = line_amount(body_line, prefix);
}

}  // namespace

VendorCreditInput read_vendor_credit_body(const Json& body) {
  return read_draft_body(body, CREDIT_WORDS, line_money, "The credit memo total is too large.", "credit_number");
}

}  // namespace quilby
