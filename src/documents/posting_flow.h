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
    {.kind = INVOICE_KIND,
     .control = RECEIVABLES_CONTROL,
     .posting = {.control_debited = true, .control_first = true},
     .audit_entity = "invoice",
     .posted = "This invoice is already {status}.",
     .zero_total = "An invoice must total more than zero before it can be finalized.",
     .posting_words = "finalizing",
     .no_lines = "This invoice has no line items.",
     .already_void = "This invoice is already void.",
     .draft_void = "A draft invoice has not been posted — delete it instead of voiding it.",
     .posted_audit = "Finalized {reference} ({amount}) — posted to the ledger",
     .voided_audit = "Voided {reference} ({amount}) — reversing entry posted"},
    {.kind = BILL_KIND,
     .control = PAYABLES_CONTROL,
     .posting = {.control_debited = false, .control_first = false},
     .audit_entity = "bill",
     .posted = "This bill is already {status}.",
     .zero_total = "A bill must total more than zero before it can be approved.",
     .posting_words = "approving",
     .no_lines = "This bill has no line items.",
     .already_void = "This bill is already void.",
     .draft_void = "A draft bill has not been posted — delete it instead of voiding it.",
     .posted_audit = "Approved bill {reference} ({amount}) — posted to the ledger",
     .voided_audit = "Voided bill {reference} ({amount}) — reversing entry posted"},
    {.kind = VENDOR_CREDIT_KIND,
     .control = PAYABLES_CONTROL,
     .posting = {.control_debited = true, .control_first = true},
     .audit_entity = "vendor_credit",
     .posted = "This credit is already {stored}.",
     .zero_total = "A credit memo must total more than zero.",
     .posting_words = "posting",
     .no_lines = "This credit memo has no line items.",
     .already_void = "This credit memo is already void.",
     .draft_void = "A draft credit has not been posted — delete it instead.",
     .posted_audit = "Posted credit {reference} ({amount}) — reduced A/P",
     .voided_audit = "Voided credit {reference}",
     .audit_pictures = false},
};

// The kind's entry of POSTING_FLOWS; every kind of DOCUMENT_KINDS has one.
const PostingFlow& posting_flow(const DocumentKind& kind);

// The document as its posting and its void see it.
struct PostingDocument {
  DocumentRecord record;                   // id, status, total, paid, memo, Segment, posting entry
  std::optional<std::int64_t> party_id{};  // named in the posting entry's description
  std::string date{};                      // the posting entry's
  std::string reference{};                 // in both entries' description and reference and the audit summaries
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
