#pragma once
// Posting a draft document to the ledger (finalizing an invoice, approving a
// bill, posting a vendor credit) and voiding it with the reversing entry,
// written once for every kind that posts: the refusals in the order the user
// reads them, the entry between the control account and the lines' accounts,
// the stored status and the audit row. Call inside the caller's transaction,
// which a refusal or a closed period rolls back whole.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <SQLiteCpp/Database.h>

#include "documents/control_accounts.h"
#include "documents/document_kinds.h"
#include "documents/document_posting.h"
#include "documents/document_record.h"

namespace quilby {

// How a kind posts, voids and words both. The entry's description is the
// capitalized label and the reference ("Bill B-7 — Acme", "VOID — Bill B-7"),
// the party's name falling back to the capitalized party word; the reversing
// entry swaps the posting's sides and puts the control account first.
struct PostingFlow {
  const DocumentKind& kind;
  const ControlAccountRule& control;
  EntrySides posting;
  const char* audit_entity;  // "invoice"
  // Refusals to post; in `posted` "{status}" is the status as messages name
  // it ("Open") and "{stored}" as stored ("open").
  const char* posted;         // "This invoice is already {status}."
  const char* zero_total;     // 400 for a total not above zero
  const char* posting_words;  // "finalizing": "... choose one before finalizing it."
  const char* no_lines;
  // Refusals to void; one with payments is "This {label} has payments recorded against it. ...".
  const char* already_void;
  const char* draft_void;
  // The audit rows' summaries, "{reference}" and "{amount}" filled in.
  const char* posted_audit;
  const char* voided_audit;
  bool audit_pictures = true;  // the rows keep the document before and after, a void also the original entry
};

inline constexpr PostingFlow POSTING_FLOWS[] = {
    {INVOICE_KIND, RECEIVABLES_CONTROL, {.control_debited = true, .control_first = true}, "invoice",
     "This invoice is already {status}.", "An invoice must total more than zero before it can be finalized.",
     "finalizing", "This invoice has no line items.", "This invoice is already void.",
     "A draft invoice has not been posted — delete it instead of voiding it.",
     "Finalized {reference} ({amount}) — posted to the ledger",
     "Voided {reference} ({amount}) — reversing entry posted"},
    {BILL_KIND, PAYABLES_CONTROL, {.control_debited = false, .control_first = false}, "bill",
     "This bill is already {status}.", "A bill must total more than zero before it can be approved.", "approving",
     "This bill has no line items.", "This bill is already void.",
     "A draft bill has not been posted — delete it instead of voiding it.",
     "Approved bill {reference} ({amount}) — posted to the ledger",
     "Voided bill {reference} ({amount}) — reversing entry posted"},
    {VENDOR_CREDIT_KIND, PAYABLES_CONTROL, {.control_debited = true, .control_first = true}, "vendor_credit",
     "This credit is already {stored}.", "A credit memo must total more than zero.", "posting",
     "This credit memo has no line items.", "This credit memo is already void.",
     "A draft credit has not been posted — delete it instead.", "Posted credit {reference} ({amount}) — reduced A/P",
     "Voided credit {reference}", false},
};

// The kind's entry of POSTING_FLOWS; every kind of DOCUMENT_KINDS has one.
const PostingFlow& posting_flow(const DocumentKind& kind);

// The document as its posting and its void see it.
struct PostingDocument {
  DocumentRecord record;                    // id, status, total, paid, memo, Segment, posting entry
  std::optional<std::int64_t> party_id{};  // named in the posting entry's description
  std::string date{};                       // the posting entry's
  std::string reference{};                  // in both entries' description and reference and the audit summaries
};

// 409 unless a draft, 400 for a total not above zero, a Segment the company
// requires and does not have, or no lines; then posts the entry on the
// document's date, marks it open and writes the audit row. Answers the
// entry's id.
std::int64_t post_document(SQLite::Database& db, const PostingFlow& flow, const PostingDocument& document);

// 409 when void, a draft or paid against, then whatever `refuse` throws (what
// the kind must see undone first); then posts the reversing entry on `date`,
// marks the document void and writes the audit row. Answers the entry's id.
std::int64_t void_document(SQLite::Database& db, const PostingFlow& flow, const PostingDocument& document,
                           const std::string& date, const std::function<void()>& refuse = {});

}  // namespace quilby
