/*
 * Turns the JSON body of an import's execute request into typed rows, name decisions and statement
 * choices. The outer shape is checked first, then every element goes to a reader of its own. Rows
 * are read leniently: a missing or mistyped text becomes empty, and an amount past the bound is
 * noted on its row. A malformed statement or an unknown type for a new account refuses the whole
 * request instead.
 */
#include "io/import_request.h"

#include "base/json_fields.h"
#include "base/refusal.h"
#include "books/money.h"
#include "io/text_tools.h"
#include "ledger/accounts.h"

namespace quilby {
namespace {

[[noreturn]] void refuse_import_request() { throw bad_request("Invalid import request (rows/mapping missing)."); }

// Text as sent; a number as its digits; anything else as ''.
std::string text_of(const Json& row, const char* key) {
  const auto it = row.find(key);
  if (it == row.end()) return "";
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number()) return it->dump();
  return "";
}

// Zero, "", null and an empty list or object are false. Text is judged by its length alone, so "0"
// and "false" are true.
bool truthy(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value != 0;
  if (value.is_string()) return !value.get<std::string>().empty();
  return !value.is_null() && !value.empty();
}

ReviewedRow reviewed_row(const Json& sent) {
  static const Json EMPTY = Json::object();
  const Json& row = sent.is_object() ? sent : EMPTY;
  ReviewedRow out;
  // Points at the element as it was sent, even when that is no object and the fields below are
  // read from EMPTY.
  out.sent = &sent;
  ImportRow& r = out.row;
  r.type = text_of(row, "type");
  r.date = std::string(detail::trim(text_of(row, "date")));
  r.num = text_of(row, "num");
  r.name = text_of(row, "name");
  r.memo = text_of(row, "memo");
  r.account = text_of(row, "account");
  r.split = text_of(row, "split");
  r.property = text_of(row, "property");
  // An amount past the bound fails its row alone, after the safety copy, as
  // other row failures do; an amount that is no amount at all is no preview's.
  try {
    r.amount = to_cents(row.value("amount", Json()));
  } catch (const AmountTooLarge& refused) {
    // The amount keeps its default 0 here, so only this text tells the row from one whose amount
    // is really zero.
    out.amount_refused = refused.what();
  }
  // A row without `cleared` counts as cleared, but one that sends null does not. The key is tested
  // first because [] on a const object must not be given an absent key.
  r.cleared = !row.contains("cleared") || truthy(row["cleared"]);
  if (std::string fitid = text_of(row, "fitid"); !fitid.empty()) r.fitid = std::move(fitid);
  if (row.contains("category_account_id")) out.category_account_id = whole_number(row["category_account_id"]);
  if (const auto skip = row.find("skip"); skip != row.end()) out.left_out = truthy(*skip);
  if (const auto fp = row.find("_approved_fp"); fp != row.end() && fp->is_string()) out.approved_fp = fp->get<std::string>();
  return out;
}

NameDecision name_decision(const std::string& name, const Json& sent) {
  NameDecision decision;
  if (!sent.is_object()) return decision;
  if (sent.contains("account_id")) decision.account_id = whole_number(sent["account_id"]);
  // An existing account wins over a new one: with account_id 12 and create true, create ends up
  // false and the type below goes unchecked.
  decision.create = !decision.account_id && truthy(sent.value("create", Json()));
  if (const auto type = sent.find("acct_type"); type != sent.end() && type->is_string() && !type->get<std::string>().empty()) {
    decision.acct_type = type->get<std::string>();
  }
  if (decision.create && !is_account_type(decision.acct_type)) {
    throw bad_request("Unknown account type '" + decision.acct_type + "' for \"" + name + "\".");
  }
  return decision;
}

// A statement key is a digest the preview gave; anything far longer is no key.
constexpr std::size_t MAX_STATEMENT_KEY = 128;

StatementChoice statement_choice(const Json& sent) {
  if (!sent.is_object()) refuse_import_request();
  const auto split = sent.find("split");
  const auto key = sent.find("key");
  // The type tests must stand before the get calls, which throw on a value that is no text. An
  // empty `split` passes, an empty key does not.
  if (split == sent.end() || !split->is_string() || key == sent.end() || !key->is_string() ||
      key->get<std::string>().empty() || key->get<std::string>().size() > MAX_STATEMENT_KEY) {
    refuse_import_request();
  }
  return {split->get<std::string>(), key->get<std::string>()};
}

}  // namespace

ImportRequest read_import_request(const Json& body) {
  const auto rows = body.find("rows");
  const auto mapping = body.find("mapping");
  // On a body that is no object, find returns end(), so this test refuses that too.
  if (rows == body.end() || !rows->is_array() || mapping == body.end() || !mapping->is_object()) {
    refuse_import_request();
  }
  ImportRequest request;
  request.rows.reserve(rows->size());
  // The loop must bind by reference: reviewed_row keeps the element's address, and a copy would be
  // gone after each turn.
  for (const Json& row : *rows) request.rows.push_back(reviewed_row(row));
  for (const auto& [name, decision] : mapping->items()) request.decisions.emplace(name, name_decision(name, decision));
  if (const auto statements = body.find("statements"); statements != body.end()) {
    if (!statements->is_array()) refuse_import_request();
    for (const Json& statement : *statements) request.statements.push_back(statement_choice(statement));
  }
  return request;
}

}  // namespace quilby
