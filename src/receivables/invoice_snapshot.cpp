/*
 * Draws an invoice's audit picture by passing the invoice kind to the shared snapshot code.
 */
#include "receivables/invoice_snapshot.h"

#include "documents/document_kinds.h"
#include "documents/document_snapshot.h"

namespace quilby {

Json invoice_snapshot(SQLite::Database& db, std::int64_t invoice_id) {
  return document_snapshot(db, INVOICE_KIND, invoice_id);
}

}  // namespace quilby
