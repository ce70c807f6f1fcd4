#pragma once
// Which document owns a ledger entry, for the ledger screens that open one:
// an invoice's posting or reversing entry, a payment against an invoice, or
// what payables answers. Call inside the caller's transaction.

#include <cstdint>

#include <SQLiteCpp/Database.h>

#include "base/json.h"

namespace quilby {

// {linked true, kind "invoice" | "void" | "payment", invoice_id,
// invoice_number, status[, amount]}, the payables answer, or {linked false}.
Json transaction_invoice_link(SQLite::Database& db, std::int64_t txn_id);

}  // namespace quilby
