/*
 * Turns the JSON bodies of deposits, their edits and their movements into input structs, throwing
 * a 400 at the first member that fails. The small readers above each handle one sort of value, and
 * the three public functions call them in the order the errors should appear. Whether an account
 * or tenant exists is left to the database functions that take these structs.
 */
#include "rental/deposit_body.h"

#include <cctype>

#include "base/json_fields.h"
#include "base/refusal.h"
#include "base/text.h"
#include "books/dates.h"
#include "ledger/transaction_body.h"

namespace quilby {

namespace {

// A text member: absent or null is '', a number is written out, anything else is refused.
std::string text_of(const Json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number()) return it->dump();
  throw bad_request(std::string("The ") + key + " must be text.");
}

// `missing` when blank; `invalid` with {value} filled in when not a date.
std::string date_of(const Json& body, const char* key, const std::string& missing, const std::string& invalid_head) {
  // Any other value is written out, so it is refused as a date, not as text.
  auto it = body.find(key);
  const bool text_or_none = it == body.end() || it->is_null() || it->is_string();
  // Trimmed before the blank test, so spaces alone get the `missing` sentence. A value such as
  // true is written out as "true" and quoted in the `invalid` one.
  const std::string text = trimmed(text_or_none ? text_of(body, key) : it->dump());
  if (text.empty()) throw bad_request(missing);
  auto date = parse_iso_date(text);
  if (!date) throw bad_request(invalid_head + text + "' — expected YYYY-MM-DD.");
  return *date;
}

// The range check stands outside the try; inside it, its refusal would be caught and reworded as
// "Invalid amount".
Cents positive_amount(const Json& body, const std::string& not_positive) {
  const Json value = body.contains("amount") ? body["amount"] : Json();
  Cents cents = 0;
  try {
    cents = to_cents(value);
  } catch (const Refusal&) {
    throw bad_request("Invalid amount " + shown_value(value) + ".");
  }
  if (cents <= 0) throw bad_request(not_positive);
  return cents;
}

// An absent member is nullopt, and the caller decides what that means: held_account_id is refused,
// tenant_id may stay empty, and account_id is left to check_account.
std::optional<std::int64_t> id_of(const Json& body, const char* key) {
  auto it = body.find(key);
  return it == body.end() ? std::nullopt : whole_number(*it);
}

}  // namespace

DepositInput read_deposit_body(const Json& body) {
  DepositInput input;
  input.received_on = date_of(body, "received_on", "A date received is required.", "Invalid date received '");
  input.amount = positive_amount(body, "The deposit must be more than zero.");
  input.tenant_name = trimmed(text_of(body, "tenant_name"));
  if (input.tenant_name.empty()) {
    throw bad_request("The tenant's name is required — a deposit nobody is named on cannot be given back.");
  }
  auto held = id_of(body, "held_account_id");
  if (!held) throw bad_request("Choose the account the money went into.");
  input.held_account_id = *held;
  input.tenant_id = id_of(body, "tenant_id");
  input.property_tag = trimmed(text_of(body, "property_tag"));
  input.unit = trimmed(text_of(body, "unit"));
  input.reference = trimmed(text_of(body, "reference"));
  input.notes = text_of(body, "notes");
  return input;
}

// An absent member reads the same as a blank one. edit_deposit keeps the old name when it is
// blank, but writes blank unit, reference and notes over the old values.
DepositEdit read_deposit_edit(const Json& body) {
  return {trimmed(text_of(body, "tenant_name")), trimmed(text_of(body, "unit")), trimmed(text_of(body, "reference")),
          text_of(body, "notes")};
}

EventInput read_event_body(const Json& body) {
  EventInput input;
  const std::string kind = trimmed(text_of(body, "kind"));
  std::string key = kind;
  // Only the lookup key is lower-cased, so the refusal quotes the kind as it was sent. The
  // unsigned char cast is needed because tolower is undefined for negative values.
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  input.kind = deposit_kind(key);
  // add_deposit_event dereferences this pointer without a test, so an unknown kind must stop here.
  if (!input.kind) throw bad_request("Unknown kind '" + kind + "'.");
  input.event_date = date_of(body, "event_date", "A date is required.", "Invalid date '");
  input.amount = positive_amount(body, "The amount must be more than zero.");
  input.account_id = id_of(body, "account_id");
  input.notes = text_of(body, "notes");
  return input;
}

}  // namespace quilby
