#pragma once
// The payees a document screen offers as its party: customers for invoices,
// vendors for bills. Call inside the caller's transaction.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <SQLiteCpp/Database.h>

#include "base/json.h"

namespace quilby {

// Active payees whose role is none, `role` or "both", ordered by name without
// regard to case; each with id, name, role, default_terms, contact, notes, the
// address fields, phone, default_account_id, is_1099 and tax_id.
Json document_parties(SQLite::Database& db, std::string_view role);

// The name of a document's party; none when it has none or the payee is gone.
std::optional<std::string> party_name(SQLite::Database& db, std::optional<std::int64_t> payee_id);

}  // namespace quilby
