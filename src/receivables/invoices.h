#pragma once
// Invoice drafts: creating, replacing and deleting one (nothing reaches the
// ledger), and the number series of invoices. Each write checks everything
// before its first write and appends its audit row; call inside the
// caller's transaction.

#include <cstdint>
#include <string>

#include <SQLiteCpp/Database.h>

#include "documents/document_numbers.h"
#include "receivables/invoice_body.h"

namespace quilby {

inline constexpr NumberSeries INVOICE_NUMBERS{"invoices", "invoice_number", "INV"};

// 400 for inactive line accounts, an unknown customer, a missing Segment
// the company requires, or a number already used.
NumberedDocument create_invoice(SQLite::Database& db, const InvoiceInput& input);
// As create, and 404 for no invoice, 409 when it is no longer a draft. A
// blank number keeps the current one.
void update_invoice(SQLite::Database& db, std::int64_t id, const InvoiceInput& input);
// 404 for no invoice, 409 when it has been posted.
void delete_invoice(SQLite::Database& db, std::int64_t id);

}  // namespace quilby
