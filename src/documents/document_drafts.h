#pragma once
// Writing a document draft in its kind's tables: its header on create and
// edit, its lines with the total, and its removal. The kinds keep their own
// checks, sentences and audit rows. Call inside the caller's transaction.

#include <cstdint>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "books/money.h"
#include "documents/document_header.h"
#include "documents/document_kinds.h"
#include "documents/document_lines.h"
#include "documents/document_record.h"

namespace quilby {

// Inserts the header as a draft; answers its id.
std::int64_t insert_draft(SQLite::Database& db, const DocumentKind& kind, const DocumentHeader& header,
                          const std::string& number);

// Replaces the header of draft `id` and refreshes updated_at.
void update_draft(SQLite::Database& db, const DocumentKind& kind, std::int64_t id, const DocumentHeader& header,
                  const std::string& number);

// Replaces the draft's lines and sets its total (and subtotal).
void write_draft_lines(SQLite::Database& db, const DocumentKind& kind, std::int64_t id,
                       const std::vector<DocumentLine>& lines, Cents total);

// insert_draft, then write_draft_lines; answers the new draft's id.
std::int64_t create_draft(SQLite::Database& db, const DocumentKind& kind, const DraftInput& input,
                          const std::string& number);
// update_draft, then write_draft_lines.
void replace_draft(SQLite::Database& db, const DocumentKind& kind, std::int64_t id, const DraftInput& input,
                   const std::string& number);

// Draft `id` about to be edited, for a kind with a DocumentRow (invoice,
// bill): 404 "{Label} not found.", 409 the kind's not_a_draft sentence once
// it is past its draft.
DocumentRow editable_draft(SQLite::Database& db, const DocumentKind& kind, std::int64_t id);

// Deletes the draft; its lines go with it.
void delete_draft(SQLite::Database& db, const DocumentKind& kind, std::int64_t id);

}  // namespace quilby
