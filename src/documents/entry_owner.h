#pragma once
// The document that owns a ledger entry — its posting or reversing entry, or
// a payment against it — for the ledger's refusals and for the screens that
// open an entry. Call inside the caller's transaction.

#include <cstdint>

#include <SQLiteCpp/Database.h>

#include "base/json.h"

namespace quilby {

// Tells the ledger that documents own their entries. Call at start-up.
void install_document_hooks();

// {linked true, kind, <kind>_id, <kind>_number, status[, amount for an invoice
// payment]} — kinds "invoice", "void", "payment", "bill", "bill_void",
// "bill_payment", "vendor_credit", "vendor_credit_void" — or {linked false}.
Json entry_link(SQLite::Database& db, std::int64_t txn_id);

}  // namespace quilby
