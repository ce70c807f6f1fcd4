/*
 * Runs the draft checks that need the database: line accounts first, then the party, then the
 * Segment rule. The first failure throws and the later checks do not run, so their order decides
 * which message a user sees.
 */
#include "documents/document_checks.h"

#include <string>

#include <SQLiteCpp/Statement.h>

#include "base/refusal.h"
#include "documents/document_refusals.h"
#include "ledger/posting.h"
#include "settings/segment_rule.h"

namespace quilby {

void check_document_references(SQLite::Database& db, const DocumentHeader& header,
                               const std::vector<DocumentLine>& lines, std::string_view unknown_party) {
  std::vector<PostingLine> accounts;
  // Only the account id matters to this check, so the other fields of the posting line keep their
  // defaults.
  for (const DocumentLine& line : lines) accounts.push_back({.account_id = line.account_id});
  check_accounts_active(db, accounts);
  check_document_party(db, header, unknown_party);
}

void check_draft_references(SQLite::Database& db, const DocumentKind& kind, const DraftInput& input) {
  check_document_references(db, input.header, input.lines, unknown_party_refusal(kind));
}

void check_document_party(SQLite::Database& db, const DocumentHeader& header, std::string_view unknown_party) {
  SQLite::Statement party(db, "SELECT 1 FROM payees WHERE id = ?");
  party.bind(1, header.party_id);
  if (!party.executeStep()) throw bad_request(std::string(unknown_party));
  if (auto error = segment_error(db, header.property_tag)) throw bad_request(*error);
}

}  // namespace quilby
