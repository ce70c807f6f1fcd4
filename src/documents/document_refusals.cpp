/*
 * Looks up a document kind's sentences in a fixed table, forms the shared ones from its label and
 * party column, and passes the kind's own to the draft reader.
 */
#include "documents/document_refusals.h"

#include <stdexcept>

#include "documents/document_record.h"

namespace quilby {

const KindRefusals& kind_refusals(const DocumentKind& kind) {
  for (const KindRefusals& entry : KIND_REFUSALS) {
    // Matches by address, so a copy of a descriptor finds nothing even when its fields are equal.
    if (entry.kind == &kind) return entry;
  }
  throw std::logic_error(std::string("no refusals for ") + kind.label);
}

std::string unknown_party_refusal(const DocumentKind& kind) { return "Unknown " + party_word(kind) + "."; }

std::string posted_delete_refusal(const DocumentKind& kind) {
  return std::string("This ") + kind.label + " has been posted to the ledger. Void it instead of deleting it.";
}

std::string voided_refusal(const DocumentKind& kind) { return std::string("This ") + kind.label + " has been voided."; }

DraftInput read_kind_draft(const Json& body, const DocumentKind& kind, const LineAmountReader& amount) {
  // Looked up first, so a kind without an entry throws before the body is read.
  const KindRefusals& refusals = kind_refusals(kind);
  return read_draft_body(body, refusals.body, amount, refusals.too_large, kind.number_column);
}

}  // namespace quilby
