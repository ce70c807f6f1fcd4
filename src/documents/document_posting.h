#pragma once
// How a document (invoice, bill, vendor credit) writes its journal entry:
// through post_entry, balanced by construction, with the document's own audit
// row in place of the entry's. Call inside the caller's transaction.

#include <cstdint>

#include <SQLiteCpp/Database.h>

#include "ledger/posting.h"

namespace quilby {

// Answers 500 "Internal posting is unbalanced: debits {d} != credits {c}."
// (sums in cents) when the lines do not balance; otherwise posts the entry
// without an audit row of its own and answers its id. A date in the closed
// period fails with the closing-date error, as for every posting.
std::int64_t post_document_entry(SQLite::Database& db, Posting posting);

}  // namespace quilby
