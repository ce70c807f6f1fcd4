#pragma once
// What keeps hand edits away from an entry: a finished reconciliation that
// includes one of its lines, or an invoice, bill or vendor credit that posted
// it or was paid by it. Call inside the caller's transaction.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <SQLiteCpp/Database.h>

namespace quilby {

// A document that owns an entry: it is the document's posting or reversing entry.
struct OwningDocument {
  std::string table{};  // invoices, bills or vendor_credits
  std::int64_t id = 0;
  std::string label{};  // "invoice 1001", "bill (no number)", "vendor credit VC-7"
};

// An entry with a line whose reconciliation_id is set.
bool is_reconciled(SQLite::Database& db, std::int64_t transaction_id);

// Searched in the order invoices, bills, vendor credits; payments are not owned.
std::optional<OwningDocument> owning_document(SQLite::Database& db, std::int64_t transaction_id);

// The refusal for an owned or payment entry, `verb` being "change" or "remove";
// nothing for an ordinary entry.
std::optional<std::string> invoice_lock_error(SQLite::Database& db, std::int64_t transaction_id,
                                              std::string_view verb);

}  // namespace quilby
