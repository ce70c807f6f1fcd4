#pragma once
// What each kind of document says when it refuses a draft or a payment, in
// one table keyed by the kind's descriptor: the keys of the body come from
// the descriptor, the sentences that differ between kinds stand in the
// kind's entry, and those of one shape for every kind are formed from its
// words. Constants and pure functions, safe from any thread.

#include <string>

#include "documents/document_header.h"
#include "documents/document_kinds.h"
#include "documents/document_lines.h"
#include "documents/document_payments.h"

namespace quilby {

// What a payment against the kind is refused with; "This {label} has been
// voided." is every kind's (voided_refusal).
struct PaymentRefusals {
  const char* draft = nullptr;         // 409 for a draft
  const char* over_balance = nullptr;  // "still outstanding on this invoice.", after "That is more than the $..."
  PaymentAccountWords account{};
  const char* control = nullptr;  // 400 when the account is the control account; nullptr to allow it
};

struct KindRefusals {
  const DocumentKind* kind;
  DocumentWords body;       // the draft body's sentences
  const char* too_large;    // the lines' total past MAX_DOCUMENT_CENTS
  const char* not_a_draft;  // 409 for an edit after the draft; nullptr for a kind that says its status
  PaymentRefusals payment{};  // kinds that are paid only
};

inline constexpr KindRefusals KIND_REFUSALS[] = {
    {&INVOICE_KIND,
     {.date_key = INVOICE_KIND.date_column,
      .date_required = "An invoice date is required.",
      .date_word = "invoice",
      .party_key = INVOICE_KIND.party_column,
      .party_required = "A customer is required.",
      .lines_required = "An invoice needs at least one line item.",
      .line_account_key = INVOICE_LINES.account_column,
      .line_account = "an income account"},
     "The invoice total is too large.",
     "Only draft invoices can be edited. Void this invoice and create a new one to change it.",
     {.draft = "Finalize this invoice before recording a payment.",
      .over_balance = "still outstanding on this invoice.",
      .account = {"A deposit account is required.", "Unknown or inactive deposit account.",
                  "A payment must be deposited into an asset account."},
      .control = "A payment cannot be deposited into Accounts Receivable — choose the bank or cash account the money "
                 "actually went into."}},
    {&BILL_KIND,
     {.date_key = BILL_KIND.date_column,
      .date_required = "A bill date is required.",
      .date_word = "bill",
      .party_key = BILL_KIND.party_column,
      .party_required = "A vendor is required.",
      .lines_required = "A bill needs at least one line item.",
      .line_account_key = BILL_LINES.account_column,
      .line_account = "an expense account"},
     "The bill total is too large.",
     "Only draft bills can be edited. Void this bill and enter a new one to change it.",
     {.draft = "Approve this bill before recording a payment.",
      .over_balance = "still owed on this bill.",
      .account = {"A payment account is required.", "Unknown or inactive payment account.",
                  "A bill must be paid from an asset account."}}},
    {&VENDOR_CREDIT_KIND,
     {.date_key = VENDOR_CREDIT_KIND.date_column,
      .date_required = "A credit date is required.",
      .date_word = "credit",
      .party_key = VENDOR_CREDIT_KIND.party_column,
      .party_required = "A vendor is required.",
      .lines_required = "A credit memo needs at least one line item.",
      .line_account_key = VENDOR_CREDIT_LINES.account_column,
      .line_account = "an expense account",
      .has_due_date = false,
      .invalid_body = "Invalid request body.",
      .invalid_line_account = "has an invalid expense account."},
     "The credit memo total is too large.",
     "Only draft credit memos can be edited. Void this one and enter a new one to change it."},
    {&PURCHASE_ORDER_KIND,
     {.date_key = PURCHASE_ORDER_KIND.date_column,
      .date_required = "A PO date is required.",
      .date_word = "PO",
      .party_key = PURCHASE_ORDER_KIND.party_column,
      .party_required = "A vendor is required.",
      .lines_required = "A purchase order needs at least one line item.",
      .line_account_key = PURCHASE_ORDER_LINES.account_column,
      .line_account = "an expense account",
      .has_due_date = false,
      .invalid_body = "Invalid request body.",
      .invalid_line_account = "has an invalid expense account.",
      .expected_key = "expected_date"},
     "The purchase order total is too large.",
     nullptr},
};

// The kind's entry; every descriptor of DOCUMENT_KINDS and the purchase order has one.
const KindRefusals& kind_refusals(const DocumentKind& kind);

// "Unknown customer.": the party named by the kind's party column.
std::string unknown_party_refusal(const DocumentKind& kind);

// "This invoice has been posted to the ledger. Void it instead of deleting it."
std::string posted_delete_refusal(const DocumentKind& kind);

// "This invoice has been voided.": a payment against a void document.
std::string voided_refusal(const DocumentKind& kind);

// The body read as read_draft_body reads it, with the kind's words, its
// too-large sentence and its number column.
DraftInput read_kind_draft(const Json& body, const DocumentKind& kind, const LineAmountReader& amount);

}  // namespace quilby
