#pragma once
// How a document (invoice, bill, vendor credit) writes its journal entry:
// through post_entry, balanced by construction, with the document's own audit
// row in place of the entry's. Call inside the caller's transaction.

#include <cstdint>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "documents/document_kinds.h"
#include "ledger/posting.h"

namespace quilby {

// Answers 500 "Internal posting is unbalanced: debits {d} != credits {c}."
// (sums in cents) when the lines do not balance; otherwise posts the entry
// without an audit row of its own and answers its id. A date in the closed
// period fails with the closing-date error, as for every posting.
std::int64_t post_document_entry(SQLite::Database& db, Posting posting);

// Which side the control account of a document's entry takes, and whether
// it comes before the document's lines.
struct EntrySides {
  bool control_debited;
  bool control_first;
};

// The lines of a document's posting or reversing entry: the control account
// for `total` under the entry's Segment, and one line per account and line
// Segment of the document's lines (grouped in the order they first occur) on
// the other side, each carrying its lines' own Segment.
std::vector<PostingLine> document_entry_lines(SQLite::Database& db, const LineTable& table, std::int64_t id,
                                              std::int64_t control_account, Cents total, EntrySides sides);

// Sets the document's stored status and its posting (`txn_id`) or reversing
// (`void_txn_id`) entry.
void mark_document_posted(SQLite::Database& db, const DocumentKind& kind, std::int64_t id, const char* status,
                          const char* txn_column, std::int64_t txn_id);

}  // namespace quilby
