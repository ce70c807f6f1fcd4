/*
 * Turns the JSON body of a recurring bill request into a RecurringBillInput or throws a refusal.
 * Shape, vendor, frequency, shared draft fields and terms are read in that sequence, so the order
 * of the statements decides which sentence the user sees when several fields are wrong. No
 * database is touched, so whether the vendor and accounts exist is left to the code that stores
 * the template.
 */
#include "payables/recurring_bill_body.h"

#include <array>
#include <string_view>

#include "base/refusal.h"
#include "base/text.h"

namespace quilby {

namespace {

constexpr DocumentWords RECURRING_WORDS{.date_key = "next_date",
                                        .date_required = "A next date is required.",
                                        .date_word = "next",
                                        .party_key = "vendor_id",
                                        .party_required = "A vendor is required.",
                                        .lines_required = "A recurring bill needs at least one line item.",
                                        .line_account_key = "expense_account_id",
                                        .line_account = "an expense account",
                                        .has_due_date = false,
                                        .invalid_body = "Invalid request body.",
                                        .invalid_line_account = "has an invalid expense account."};

constexpr std::array<std::string_view, 4> FREQUENCIES = {"weekly", "monthly", "quarterly", "yearly"};

std::string frequency(const Json& body) {
  auto it = body.find("frequency");
  if (it == body.end()) return "monthly";
  // A value that isn't text becomes an empty word, matches nothing and is refused; only a missing
  // key falls back to monthly. The match is exact, so "Weekly" is refused.
  const std::string word = it->is_string() ? trimmed(it->get_ref<const std::string&>()) : "";
  for (std::string_view known : FREQUENCIES) {
    if (word == known) return word;
  }
  throw bad_request("Frequency must be one of: weekly, monthly, quarterly, yearly.");
}

// Absent means active; false, 0, null and empty text mean inactive.
bool active(const Json& body) {
  auto it = body.find("active");
  if (it == body.end()) return true;
  if (it->is_null()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0;
  // Only the empty text is inactive: "0" and "false" are non-empty and so mean active.
  if (it->is_string()) return !it->get_ref<const std::string&>().empty();
  return true;
}

}  // namespace

RecurringBillInput read_recurring_bill_body(const Json& body) {
  if (!body.is_object()) throw bad_request(std::string(RECURRING_WORDS.invalid_body));
  // The result is dropped; the call stands here so a vendor refusal comes before one about the
  // frequency.
  read_party_id(body, RECURRING_WORDS);
  RecurringBillInput input;
  input.frequency = frequency(body);
  input.draft =
      read_draft_body(body, RECURRING_WORDS, plain_line_money, "The recurring bill total is too large.", "name");
  input.name = input.draft.number;  // read where a numbered kind reads its number
  input.draft.header.terms = document_text(body, "terms");
  // Terms whose due date no calendar holds are refused now, not at every generation.
  terms_due_date(input.draft.header.terms, input.draft.header.date);
  input.active = active(body);
  return input;
}

}  // namespace quilby
