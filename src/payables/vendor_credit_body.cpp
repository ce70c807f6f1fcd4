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

}  // namespace

VendorCreditInput read_vendor_credit_body(const Json& body) {
  return read_draft_body(body, CREDIT_WORDS, plain_line_money, "The credit memo total is too large.", "credit_number");
}

}  // namespace quilby
