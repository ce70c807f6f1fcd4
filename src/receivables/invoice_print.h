#pragma once
// The values of an invoice's printed page, whatever its status: letterhead,
// the customer's address, lines, payments and dates in the company's display
// format. Call inside the caller's transaction.

#include <cstdint>
#include <optional>

#include <SQLiteCpp/Database.h>

#include "base/json.h"

namespace quilby {

// None when there is no such invoice.
std::optional<Json> invoice_print_values(SQLite::Database& db, std::int64_t invoice_id);

}  // namespace quilby
