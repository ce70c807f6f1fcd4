/*
 * Answers the payee requests: each handler reads its input, runs one register function inside
 * get_db and wraps the result as JSON. Ids and bodies are read before get_db is called, so a
 * malformed request is refused without using the database. Rules that need stored data, such as a
 * taken name, are left to the register function.
 */
#include "ledger/payee_routes.h"

#include "ledger/json_body.h"
#include "ledger/payees.h"
#include "vault/get_db.h"

namespace quilby {

namespace {

// An empty optional becomes JSON null, so the key stays present in the answer.
Json optional_json(const auto& value) { return value ? Json(*value) : Json(); }

Json payee_json(const Payee& p) {
  Json out = {{"id", p.id},
              {"name", p.name},
              {"default_account_id", optional_json(p.default_account_id)},
              {"notes", p.notes},
              {"is_active", p.is_active ? 1 : 0},
              {"role", optional_json(p.role)},
              {"default_terms", p.default_terms}};
  // The stored column order: the address fields, with the 1099 flag before tax_id.
  for (size_t i = 0; i < PAYEE_ADDRESS_FIELDS.size(); ++i) {
    if (PAYEE_ADDRESS_FIELDS[i] == "tax_id") out["is_1099"] = p.is_1099 ? 1 : 0;
    out[std::string(PAYEE_ADDRESS_FIELDS[i])] = p.address[i];
  }
  out["default_account_code"] = optional_json(p.default_account_code);
  out["default_account_name"] = optional_json(p.default_account_name);
  return out;
}

Answer list_payees_answer(Request&) {
  return Answer::json(get_db([](SQLite::Database& db) {
    Json list = Json::array();
    for (const Payee& payee : list_payees(db)) list.push_back(payee_json(payee));
    return list;
  }));
}

Answer create_payee_answer(Request& request) {
  const PayeeInput input = payee_input(object_body(request));
  const std::int64_t id = get_db([&](SQLite::Database& db) { return create_payee(db, input); });
  return Answer::success({{"id", id}});
}

// Replaces the editable fields as a whole: one left out of the body is stored as empty, so the
// client must send those it wants kept.
Answer update_payee_answer(Request& request) {
  const std::int64_t id = request.int_param("id");
  const PayeeInput input = payee_input(object_body(request));
  get_db([&](SQLite::Database& db) { update_payee(db, id, input); });
  return Answer::success();
}

// The row stays in the table, and the answer is success even when the id names no payee.
Answer retire_payee_answer(Request& request) {
  const std::int64_t id = request.int_param("id");
  get_db([&](SQLite::Database& db) { retire_payee(db, id); });
  return Answer::success();
}

}  // namespace

void register_payee_routes(Router& r) {
  r.get("/api/payees",               "list_payees",   list_payees_answer);
  r.post("/api/payees",              "create_payee",  create_payee_answer);
  r.put("/api/payees/<int:id>",      "update_payee",  update_payee_answer);
  r.del("/api/payees/<int:id>",      "delete_payee",  retire_payee_answer);
}

}  // namespace quilby
