/*
 * Reads the requests of the chart of accounts, passes them to the account functions and answers in
 * JSON. A change first becomes an AccountInput built from the body, so a field of the wrong JSON
 * type is refused before get_db is called; rules that need the stored data or the list of classes
 * are left to the account functions inside the get_db callback. For the optional fields, absent
 * and null can mean different things, and the small readers keep that difference for the update.
 */
#include "ledger/account_routes.h"

#include <string>

#include "base/columns.h"
#include "base/json_fields.h"
#include "base/refusal.h"
#include "books/money.h"
#include "ledger/accounts.h"
#include "ledger/json_body.h"
#include "ledger/schedule_e_lines.h"
#include "vault/get_db.h"

namespace quilby {

namespace {

// The code may come as a number, kept in the form the client wrote it.
std::string code_field(const Json& body) {
  auto it = body.find("code");
  // A missing or null code becomes empty text, which validate then refuses as a required field.
  if (it == body.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number()) return it->dump();
  throw bad_request("Account code must be text or a number.");
}

// The domain checks the type against the five classes; a non-text type is none of them.
std::string type_field(const Json& body) {
  auto it = body.find("type");
  // A missing or numeric type becomes "", so the client gets the refusal that lists the valid
  // classes.
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Absent, null, 0 and "" mean no parent; an integer or a text of digits names one.
std::optional<std::int64_t> parent_field(const Json& body) {
  auto it = body.find("parent_id");
  if (it == body.end() || it->is_null()) return std::nullopt;
  std::optional<std::int64_t> id;
  if (it->is_number_integer()) {
    id = it->get<std::int64_t>();
  } else if (it->is_string()) {
    const std::string& text = it->get_ref<const std::string&>();
    if (text.empty()) return std::nullopt;
    // At most 18 digits, so the number always fits.
    if (text.size() <= 18 && text.find_first_not_of("0123456789") == std::string::npos) id = std::stoll(text);
  }
  // Reached with no id for a fraction, a boolean, or text such as "12a" or "-3". A negative JSON
  // integer gets through here and is left to the parent lookup in validate.
  if (!id) throw bad_request("Parent account must be an account id.");
  // Text such as "000" also ends here, since it converts to 0.
  if (*id == 0) return std::nullopt;
  return id;
}

// Absent gives nullopt, which lets an update keep the stored flag, while null is an explicit
// false.
std::optional<bool> bank_field(const Json& body) {
  auto it = body.find("is_bank");
  if (it == body.end()) return std::nullopt;
  if (it->is_null()) return false;
  if (it->is_boolean()) return it->get<bool>();
  // Only the integers 0 and 1 stand in for a boolean; 2 and 1.0 are both refused.
  if (it->is_number_integer() && (*it == 0 || *it == 1)) return *it == 1;
  throw bad_request("The bank flag is_bank must be true or false.");
}

// Absent keeps the stored line and null turns into "", which clears it. Whether a text is a known
// key is checked later, in update_account.
std::optional<std::string> schedule_e_field(const Json& body) {
  auto it = body.find("schedule_e_line");
  if (it == body.end()) return std::nullopt;
  if (it->is_null()) return std::string();
  if (!it->is_string()) throw bad_request("Unknown Schedule E line: " + it->dump());
  return it->get<std::string>();
}

// Shared by create and change. It leaves schedule_e_line unset, and put_account fills that in
// afterwards. Fields are read in this order, so the first bad one decides the refusal.
AccountInput account_input(const Json& body) {
  AccountInput input;
  input.code = code_field(body);
  input.name = text_field(body, "name", "Account name must be text.");
  input.type = type_field(body);
  input.description = text_field(body, "description", "Account description must be text.");
  input.parent_id = parent_field(body);
  input.is_bank = bank_field(body);
  return input;
}

// A top-level account shows null here, not 0.
Json parent_json(const Account& a) { return a.parent_id ? Json(*a.parent_id) : Json(); }

// Both flags go out as 0 or 1; bank_field accepts the same numbers when a client sends them back.
Json account_json(const Account& a) {
  return {{"id", a.id},
          {"code", a.code},
          {"name", a.name},
          {"type", a.type},
          {"description", a.description},
          {"is_active", a.is_active ? 1 : 0},
          {"created_at", a.created_at},
          {"parent_id", parent_json(a)},
          {"schedule_e_line", a.schedule_e_line},
          {"is_bank", a.is_bank ? 1 : 0}};
}

// The nodes form a flat list linked by parent_id. A parent that has been retired is missing from
// the list, so a node may name an id that is not in it.
Json tree_node_json(const Account& a) {
  return {{"id", a.id},     {"code", a.code},
          {"name", a.name}, {"type", a.type},
          {"description", a.description}, {"parent_id", parent_json(a)}};
}

// Both lists share one query, and so the same filter and order; they differ only in the converter
// passed in.
template <class ToJson>
Answer chart_answer(ToJson to_json) {
  return Answer::json(get_db([&](SQLite::Database& db) {
    Json list = Json::array();
    for (const Account& account : list_accounts(db)) list.push_back(to_json(account));
    return list;
  }));
}

Answer get_accounts(Request&) { return chart_answer(account_json); }

Answer get_account_tree(Request&) { return chart_answer(tree_node_json); }

Answer post_account(Request& request) {
  const AccountInput input = account_input(object_body(request));
  get_db([&](SQLite::Database& db) { create_account(db, input); });
  return Answer::success();
}

Answer put_account(Request& request) {
  const std::int64_t id = request.int_param("id");
  const Json body = object_body(request);
  AccountInput input = account_input(body);
  input.schedule_e_line = schedule_e_field(body);  // a line is chosen on the change screen only
  get_db([&](SQLite::Database& db) { update_account(db, id, input); });
  return Answer::success();
}

// Nothing is removed from the table: the account is marked inactive, and an id that names no
// account also gets the success answer.
Answer delete_account(Request& request) {
  const std::int64_t id = request.int_param("id");
  get_db([&](SQLite::Database& db) { retire_account(db, id); });
  return Answer::success();
}

Answer get_check_info(Request& request) {
  const std::int64_t id = request.int_param("id");
  const CheckInfo info = get_db([&](SQLite::Database& db) { return account_check_info(db, id); });
  return Answer::json({{"balance", from_cents(info.balance)}, {"next_check", info.next_check}});
}

Answer get_schedule_e_lines(Request& request) {
  Json lines = Json::array();
  for (std::string_view key : SCHEDULE_E_LINE_KEYS) {
    lines.push_back({{"key", key}, {"label", schedule_e_label(key)}});
  }
  const std::string name = request.query_value("account_name").value_or("");
  // An empty name counts as blank too, because the search then finds no other character. A blank
  // name gets an empty suggestion without asking the matcher.
  const bool blank = name.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
  const std::string_view suggested = blank ? std::string_view{} : schedule_e_line_for(name, "").key;
  return Answer::json({{"lines", lines}, {"suggested", suggested}});
}

}  // namespace

// The name inside <int:id> is the one the handlers pass to int_param, so the two must change
// together.
void register_account_routes(Router& r) {
  r.get("/api/accounts",                        "list_accounts",      get_accounts);
  r.get("/api/accounts/tree",                   "account_tree",       get_account_tree);
  r.post("/api/accounts",                       "create_account",     post_account);
  r.put("/api/accounts/<int:id>",               "update_account",     put_account);
  r.del("/api/accounts/<int:id>",               "delete_account",     delete_account);
  r.get("/api/accounts/<int:id>/check-info",    "account_check_info", get_check_info);
  r.get("/api/schedule-e/lines",                "schedule_e_lines",   get_schedule_e_lines);
}

}  // namespace quilby
