#pragma once
// The before and after pictures of an invoice that its audit rows keep: a
// flat object of ready-formatted texts, because the audit viewer shows them
// as a plain key and value list. Call inside the caller's transaction.

#include <cstdint>
#include <string>

#include <SQLiteCpp/Database.h>

#include "base/json.h"

namespace quilby {

// 404 "Invoice not found." when there is no such invoice.
Json invoice_snapshot(SQLite::Database& db, std::int64_t invoice_id);

// A quantity in general format: at most six significant digits, no trailing zeros (2, 1.5, 0.333333).
std::string quantity_text(double qty);

}  // namespace quilby
