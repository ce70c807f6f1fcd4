#pragma once
// The database checks every document draft passes on create and edit, after
// its body was read: the line accounts are active, the party exists, and the
// company's Segment rule holds. Call inside the caller's transaction.

#include <string_view>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "documents/document_header.h"
#include "documents/document_kinds.h"
#include "documents/document_lines.h"

namespace quilby {

// 400 "Unknown or inactive account id(s): ...", then `unknown_party`
// ("Unknown vendor."), then the Segment rule's sentence.
void check_document_references(SQLite::Database& db, const DocumentHeader& header,
                               const std::vector<DocumentLine>& lines, std::string_view unknown_party);

// check_document_references with the kind's unknown-party sentence ("Unknown customer.").
void check_draft_references(SQLite::Database& db, const DocumentKind& kind, const DraftInput& input);

// The party and Segment checks alone, for a kind that accepts inactive accounts.
void check_document_party(SQLite::Database& db, const DocumentHeader& header, std::string_view unknown_party);

}  // namespace quilby
