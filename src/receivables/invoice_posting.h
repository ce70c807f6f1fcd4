#pragma once
// An invoice's own entries in the ledger: finalizing a draft debits the A/R
// control account and credits each income account; voiding an open, unpaid
// invoice posts the opposite entry and leaves the first in place. Each writes
// its audit row; call inside the caller's transaction, which a refusal or a
// closed period rolls back whole.

#include <cstdint>
#include <string>

#include <SQLiteCpp/Database.h>

namespace quilby {

// 404, 409 when not a draft, 400 for a zero total, a missing Segment the
// company requires, or no lines. Answers the new entry's id.
std::int64_t finalize_invoice(SQLite::Database& db, std::int64_t id);

// 404, 409 when void, a draft or paid against. `date` is the canonical void
// date (the caller falls back to today). Answers the reversing entry's id.
std::int64_t void_invoice(SQLite::Database& db, std::int64_t id, const std::string& date);

}  // namespace quilby
