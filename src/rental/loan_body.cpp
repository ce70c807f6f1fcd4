/*
 * Reads the bodies for a new loan, a loan change and a loan event into typed inputs, refusing what
 * cannot be understood. New loans and changes share the same common fields and terms; a new loan
 * must also have a valid balance date, an amount owed and a lender. Account ids and event amounts
 * are handed on as the JSON that was sent, with only null and blank text filtered out, so they
 * still need checking by whoever uses them.
 */
#include "rental/loan_body.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "base/columns.h"
#include "base/refusal.h"
#include "base/text.h"
#include "books/dates.h"
#include "ledger/transaction_body.h"

namespace quilby {

namespace {

// A member that counts as given: present, not null and not blank text.
std::optional<Json> given(const Json& body, const char* key) {
  // Zero and false count as given; only absence, null and blank text do not.
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return std::nullopt;
  if (it->is_string() && trimmed(it->get_ref<const std::string&>()).empty()) return std::nullopt;
  return *it;
}

// A value that is not text reads as empty and is not refused.
std::string text_of(const Json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || !it->is_string()) return {};
  return std::string(trimmed(it->get_ref<const std::string&>()));
}

// Text as sent; a number as its JSON text, so 20240105 reads as a date too.
std::string date_text(const Json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return {};
  if (it->is_string()) return std::string(trimmed(it->get_ref<const std::string&>()));
  return it->dump();
}

std::optional<double> rate_of(const Json& value) {
  if (value.is_number()) return value.get<double>();
  if (!value.is_string()) return std::nullopt;
  const std::string text = trimmed(value.get_ref<const std::string&>());
  double rate = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), rate);
  // Leftover characters make the rate unreadable, so "6.5%" is refused and not taken as 6.5.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(rate)) return std::nullopt;
  return rate;
}

// An amount not given is 0. `negative` is the complete sentence for an amount below zero, while an
// unreadable one is reported with its key and value.
Cents term_amount(const Json& body, const char* key, const char* negative) {
  const auto value = given(body, key);
  if (!value) return 0;
  const auto cents = loan_amount(*value);
  if (!cents) throw bad_request(std::string("Invalid ") + key + " " + shown_value(*value) + ".");
  if (*cents < 0) throw bad_request(negative);
  return *cents;
}

LoanTerms read_terms(const Json& body) {
  LoanTerms terms;
  if (const auto value = given(body, "rate_pct")) {
    const auto rate = rate_of(*value);
    if (!rate) throw bad_request("Invalid interest rate " + shown_value(*value) + ".");
    terms.rate_pct = *rate;
  }
  // Both ends are allowed, so an interest-free loan at 0 passes.
  if (terms.rate_pct < 0 || terms.rate_pct > 100) {
    throw bad_request("The interest rate should be a yearly percentage, such as 6.5.");
  }
  terms.original_cents = term_amount(body, "amount", "Amount cannot be negative.");
  terms.opening_cents = term_amount(body, "opening", "Opening cannot be negative.");
  terms.payment_cents = term_amount(body, "payment", "Payment cannot be negative.");
  terms.escrow_cents = term_amount(body, "escrow", "Escrow cannot be negative.");
  // Equal amounts pass. A missing payment counts as 0, so escrow given without a payment is
  // refused here.
  if (terms.escrow_cents > terms.payment_cents) {
    throw bad_request("The escrow part cannot be more than the whole payment.");
  }
  return terms;
}

// The opening date stays as the text that was sent; turning it into a canonical date is left to
// loan_balance_date.
LoanInput read_common(const Json& body) {
  LoanInput input;
  input.property_tag = text_of(body, "property_tag");
  input.lender = text_of(body, "lender");
  input.description = text_of(body, "description");
  input.notes = text_of(body, "notes");
  input.opening_on = date_text(body, "opening_on");
  input.loan_account_id = given(body, "loan_account_id");
  input.interest_account_id = given(body, "interest_account_id");
  input.escrow_account_id = given(body, "escrow_account_id");
  input.opening_entry_account_id = given(body, "opening_entry_account_id");
  auto active = body.find("is_active");
  // A loan is active unless the body says 0, false or "0"; a missing or null value leaves it
  // active.
  input.is_active = !(active != body.end() &&
                      (*active == Json(0) || *active == Json(false) || *active == Json("0")));
  return input;
}

}  // namespace

std::optional<Cents> loan_amount(const Json& value) {
  try {
    return to_cents(value);
  } catch (const AmountTooLarge&) {
    // Keeps the limit's own sentence; other refusals become nullopt so that callers can word their
    // own.
    throw;
  } catch (const Refusal&) {
    return std::nullopt;
  }
}

std::string loan_balance_date(const std::string& text) {
  if (text.empty()) throw bad_request("A date for the balance is required.");
  const auto date = parse_iso_date(text);
  if (!date) throw bad_request("Invalid date for the balance '" + text + "' — expected YYYY-MM-DD.");
  return *date;
}

LoanInput read_new_loan(const Json& body) {
  LoanInput input = read_common(body);
  input.opening_on = loan_balance_date(input.opening_on);
  input.terms = read_terms(body);
  // An opening that was not sent is 0 by now, so this one check covers a missing balance as well
  // as a zero one.
  if (input.terms.opening_cents <= 0) throw bad_request("What is the balance owed on this loan?");
  if (input.lender.empty()) throw bad_request("Who is the loan with?");
  return input;
}

// Unlike a new loan, a change may have an empty lender, a zero opening or no date, and its
// opening_on comes back unchecked.
LoanInput read_loan_change(const Json& body) {
  LoanInput input = read_common(body);
  input.terms = read_terms(body);
  return input;
}

LoanEventInput read_loan_event(const Json& body) {
  LoanEventInput event;
  const std::string kind = date_text(body, "kind");  // a kind sent as a number is unknown, not empty
  // The original spelling is kept in `kind` for the message, while the lower-cased copy is
  // compared, so "Payment" is accepted.
  event.kind = kind;
  std::transform(event.kind.begin(), event.kind.end(), event.kind.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (event.kind.empty()) event.kind = "payment";
  if (event.kind != "payment" && event.kind != "escrow_out") throw bad_request("Unknown kind '" + kind + "'.");

  std::string date = date_text(body, "pay_date");
  // `date` is used only when pay_date is empty; an invalid pay_date is refused and does not fall
  // back.
  if (date.empty()) date = date_text(body, "date");
  if (date.empty()) throw bad_request("A payment date is required.");
  const auto canonical = parse_iso_date(date);
  if (!canonical) throw bad_request("Invalid payment date '" + date + "' — expected YYYY-MM-DD.");
  event.pay_date = *canonical;

  event.notes = text_of(body, "notes");
  event.bank_account_id = given(body, "bank_account_id");
  event.account_id = given(body, "account_id");
  event.amount = given(body, "amount");
  // The presence of the key decides, not its value: a body with only amount 100 gets a total of
  // 100, but one with a null total and amount 100 gets no total.
  event.total = body.contains("total") ? given(body, "total") : event.amount;
  event.interest = given(body, "interest");
  event.principal = given(body, "principal");
  event.escrow = given(body, "escrow");
  return event;
}

}  // namespace quilby
