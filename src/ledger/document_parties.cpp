/*
 * Lists the payees that fit a role as JSON rows, flattening the address parts into named keys. The
 * parts are looked up by name in PAYEE_ADDRESS_FIELDS, whose positions must match those of
 * payee.address; an unknown name gives an empty text.
 */
#include "ledger/document_parties.h"

#include "ledger/payees.h"

namespace quilby {

namespace {

std::string_view address_part(const Payee& payee, std::string_view field) {
  for (std::size_t i = 0; i < PAYEE_ADDRESS_FIELDS.size(); ++i) {
    if (PAYEE_ADDRESS_FIELDS[i] == field) return payee.address[i];
  }
  return {};
}

}  // namespace

Json document_parties(SQLite::Database& db, std::string_view role) {
  Json list = Json::array();
  for (const Payee& p : list_payees(db)) {
    // A payee without a role passes for whichever role is asked for, as does one marked "both".
    if (p.role && *p.role != role && *p.role != "both") continue;
    Json row = {{"id", p.id}, {"name", p.name}, {"role", p.role ? Json(*p.role) : Json()},
                {"default_terms", p.default_terms}};
    row["contact"] = address_part(p, "contact");
    row["notes"] = p.notes;
    for (std::string_view field : {"addr1", "addr2", "city", "state", "zip", "country", "phone"}) {
      row[std::string(field)] = address_part(p, field);
    }
    row["default_account_id"] = p.default_account_id ? Json(*p.default_account_id) : Json();
    // Sent as the number 1 or 0, not as a JSON boolean.
    row["is_1099"] = p.is_1099 ? 1 : 0;
    row["tax_id"] = address_part(p, "tax_id");
    list.push_back(std::move(row));
  }
  return list;
}

}  // namespace quilby
