/*
 * Turns a finish request into a FinishInput, checking the keys one after another so that the first
 * bad one decides the refusal.
 */
#include "reconcile/finish_body.h"

#include "base/json_fields.h"
#include "base/refusal.h"
#include "base/text.h"
#include "books/dates.h"

namespace quilby {

namespace {

[[noreturn]] void refuse(const std::string& reason) {
  throw bad_request("Invalid reconciliation request: " + reason);
}

// Refuses only an absent key; a null value passes and is left to the caller's type check. The
// reference points into body.
const Json& required(const Json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end()) refuse(std::string(key) + " is missing");
  return *it;
}

}  // namespace

FinishInput read_finish_body(const Json& body) {
  FinishInput input;
  auto account = whole_number(required(body, "account_id"));
  if (!account) refuse("account_id must be a whole number");
  input.account_id = *account;

  const Json& date = required(body, "statement_date");
  std::optional<std::string> canonical;
  // Anything but text leaves canonical empty, so a wrong type and an unreadable date share one
  // refusal.
  if (date.is_string()) canonical = parse_iso_date(trimmed(date.get_ref<const std::string&>()));
  if (!canonical) refuse("statement_date must be a date written YYYY-MM-DD");
  input.statement_date = *canonical;

  const Json& balance = required(body, "statement_balance");
  if (!balance.is_number() && !balance.is_string()) refuse("statement_balance must be an amount");
  try {
    input.statement_balance = to_cents(balance);
  } catch (const Refusal&) {
    // Replaces the refusal from to_cents with this request's own wording.
    refuse("statement_balance must be an amount");
  }

  const Json& ids = required(body, "cleared_line_ids");
  if (!ids.is_array()) refuse("cleared_line_ids must be an array of line ids");
  for (const Json& id : ids) {
    auto line = whole_number(id);
    // The type test refuses an id sent as text, whatever whole_number makes of it.
    if (!line || !id.is_number()) refuse("cleared_line_ids must hold whole numbers only");
    input.cleared_line_ids.push_back(*line);
  }
  input.sent_line_ids = ids;
  return input;
}

}  // namespace quilby
