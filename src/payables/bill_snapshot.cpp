/*
 * Draws a bill's audit picture by passing the bill kind to document_snapshot.
 */
#include "payables/bill_snapshot.h"

#include "documents/document_kinds.h"
#include "documents/document_snapshot.h"

namespace quilby {

Json bill_snapshot(SQLite::Database& db, std::int64_t bill_id) { return document_snapshot(db, BILL_KIND, bill_id); }

}  // namespace quilby
