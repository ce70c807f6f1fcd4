/*
 * Takes a document from draft to open, and later to void, writing one ledger entry for each move.
 * Both moves run alike: refusals, the picture before, the entry, the new status with the entry's
 * id, then the audit row. Voiding leaves the first entry in place and posts a second with the
 * sides swapped, built from the same lines and total.
 */
#include "documents/posting_flow.h"

#include <stdexcept>

#include "base/refusal.h"
#include "books/audit.h"
#include "documents/document_lines.h"
#include "documents/document_parties.h"
#include "documents/document_snapshot.h"
#include "documents/document_status.h"
#include "ledger/transaction_locks.h"
#include "settings/segment_rule.h"

namespace quilby {

namespace {

std::string audit_summary(const char* text, const PostingDocument& document) {
  return filled(filled(text, "{reference}", document.reference), "{amount}", money_text(document.record.total));
}

Json snapshot_if(SQLite::Database& db, const PostingFlow& flow, std::int64_t id) {
  // Kinds audited without pictures get a null value and are spared the reads.
  return flow.audit_pictures ? document_snapshot(db, flow.kind, id) : Json();
}

// The control account for the total on `sides`, the lines' accounts opposite.
std::vector<PostingLine> entry_lines(SQLite::Database& db, const PostingFlow& flow, const DocumentRecord& record,
                                     EntrySides sides) {
  // The lines are read from the document at each call, not copied from the earlier entry, so a
  // reversal cancels its posting only if the lines and total have not changed in between.
  return document_entry_lines(db, *flow.kind.lines, record.id, control_account_id(db, flow.control), record.total,
                              sides);
}

}  // namespace

const PostingFlow& posting_flow(const DocumentKind& kind) {
  for (const PostingFlow& flow : POSTING_FLOWS) {
    if (&flow.kind == &kind) return flow;
  }
  // A kind without an entry in the table is a programming error, not something the user can put
  // right, hence no refusal.
  throw std::logic_error(std::string("no posting for ") + kind.label);
}

std::int64_t post_document(SQLite::Database& db, const PostingFlow& flow, const PostingDocument& document) {
  const DocumentRecord& record = document.record;
  if (record.status != "draft") {
    // The message may use the readable wording or the raw stored word; both placeholders are
    // offered.
    throw conflict(filled(filled(flow.posted, "{status}", status_label(record.status)), "{stored}", record.status));
  }
  if (record.total <= 0) throw bad_request(flow.zero_total);
  // Only whether there is an error matters here; the sentence is written anew because the remedy
  // is to edit the draft.
  if (segment_error(db, record.property_tag)) {
    throw bad_request(std::string("This company requires a Segment on every entry. Edit this draft and choose one "
                                  "before ") +
                      flow.posting_words + " it.");
  }
  // A positive total is not enough: without line amounts nothing would stand opposite the control
  // account.
  if (amounts_by_account(db, *flow.kind.lines, record.id).empty()) throw bad_request(flow.no_lines);

  const Json before = snapshot_if(db, flow, record.id);
  const std::vector<PostingLine> lines = entry_lines(db, flow, record, flow.posting);
  // A document whose party has no name on record is described by the kind's word for a party, such
  // as "Customer".
  const std::string party = party_name(db, document.party_id).value_or(capitalized(party_word(flow.kind)));
  const std::int64_t txn_id =
      post_document_entry(db, {.date = document.date,
                               .description = capitalized(flow.kind.label) + " " + document.reference + " — " + party,
                               .reference = document.reference,
                               .notes = record.memo,
                               .property_tag = record.property_tag,
                               .lines = lines});
  // Sets the status together with the entry's id, so it needs the entry to exist. The picture
  // after is read later and therefore shows both.
  mark_document_posted(db, flow.kind, record.id, "open", "txn_id", txn_id);
  const Json details = flow.audit_pictures
                           ? Json{{"before", before}, {"after", snapshot_if(db, flow, record.id)}, {"txn_id", txn_id}}
                           : Json{{"txn_id", txn_id}};
  audit(db, "update", flow.audit_entity, record.id, audit_summary(flow.posted_audit, document), details);
  return txn_id;
}

std::int64_t void_document(SQLite::Database& db, const PostingFlow& flow, const PostingDocument& document,
                           const std::string& date, const std::function<void()>& refuse) {
  const DocumentRecord& record = document.record;
  if (record.status == "void") throw conflict(flow.already_void);
  if (record.status == "draft") throw conflict(flow.draft_void);
  // Payments have ledger entries of their own, which reversing the posting would not undo.
  if (record.paid > 0) {
    throw conflict(std::string("This ") + flow.kind.label +
                   " has payments recorded against it. Remove the payments first, then void it.");
  }
  // The caller's own check runs last but still before any write. It may be empty, and calling an
  // empty std::function would throw.
  if (refuse) refuse();

  const Json before = snapshot_if(db, flow, record.id);
  // If posting debited the control account by 5000, this credits it by 5000 and debits the lines'
  // accounts, bringing each back to where it was.
  const EntrySides reversing{.control_debited = !flow.posting.control_debited, .control_first = true};
  // The reversal carries the given date, not the document's, so balances before that day stay as
  // they were.
  const std::int64_t txn_id =
      post_document_entry(db, {.date = date,
                               .description = "VOID — " + capitalized(flow.kind.label) + " " + document.reference,
                               .reference = document.reference,
                               .property_tag = record.property_tag,
                               .lines = entry_lines(db, flow, record, reversing)});
  // The reversing entry has its own column and txn_id stays filled, so the document can still be
  // found from either entry.
  mark_document_posted(db, flow.kind, record.id, "void", "void_txn_id", txn_id);
  const Json details = flow.audit_pictures ? Json{{"before", before},
                                                  {"after", snapshot_if(db, flow, record.id)},
                                                  {"void_txn_id", txn_id},
                                                  {"original_txn_id", record.txn_id ? Json(*record.txn_id) : Json()}}
                                           : Json{{"void_txn_id", txn_id}};
  audit(db, "update", flow.audit_entity, record.id, audit_summary(flow.voided_audit, document), details);
  return txn_id;
}

}  // namespace quilby
