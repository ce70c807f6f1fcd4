/*
 * Builds the payee choices of a document screen as JSON, and looks up the name of a single party.
 * Both read the database on each call and keep nothing.
 */
#include "documents/document_parties.h"

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"
#include "ledger/payee_address.h"
#include "ledger/payees.h"

namespace quilby {

Json document_parties(SQLite::Database& db, std::string_view role) {
  Json list = Json::array();
  for (const Payee& p : list_payees(db)) {
    // A payee without a role is offered on every screen; one with a role must match it or be
    // "both".
    if (p.role && *p.role != role && *p.role != "both") continue;
    Json row = {{"id", p.id}, {"name", p.name}, {"role", p.role ? Json(*p.role) : Json()},
                {"default_terms", p.default_terms}};
    row["contact"] = payee_field(p, "contact");
    row["notes"] = p.notes;
    for (std::string_view field : {"addr1", "addr2", "city", "state", "zip", "country", "phone"}) {
      row[std::string(field)] = payee_field(p, field);
    }
    // No default account is written as null, so the key is present in every row.
    row["default_account_id"] = p.default_account_id ? Json(*p.default_account_id) : Json();
    // Written as the number 1 or 0, not as a JSON boolean.
    row["is_1099"] = p.is_1099 ? 1 : 0;
    row["tax_id"] = payee_field(p, "tax_id");
    list.push_back(std::move(row));
  }
  return list;
}

std::optional<std::string> party_name(SQLite::Database& db, std::optional<std::int64_t> payee_id) {
  if (!payee_id) return std::nullopt;
  SQLite::Statement query(db, "SELECT name FROM payees WHERE id = ?");
  query.bind(1, *payee_id);
  if (!query.executeStep()) return std::nullopt;
  return column_text(query.getColumn(0));
}

}  // namespace quilby
