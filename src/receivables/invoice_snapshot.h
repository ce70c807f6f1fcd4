#pragma once
// The before and after pictures of an invoice that its audit rows keep, as
// the document layer draws them for every posted kind. Call inside the
// caller's transaction.

#include <cstdint>

#include <SQLiteCpp/Database.h>

#include "base/json.h"

namespace quilby {

// 404 "Invoice not found." when there is no such invoice.
Json invoice_snapshot(SQLite::Database& db, std::int64_t invoice_id);

}  // namespace quilby
