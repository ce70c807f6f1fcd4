#pragma once
// One descriptor per kind of business document: where it is stored, how it
// is named in sentences and links, its lines, payments and control account.
// The shared workflow reads these; table and column names come from here
// only, never from a request. Constants, safe from any thread.

#include "documents/control_accounts.h"
#include "documents/document_lines.h"
#include "documents/document_payments.h"

namespace quilby {

inline constexpr ControlAccountRule PAYABLES_CONTROL{"liability", "payable", "2000", "Accounts Payable",
                                                    "Amounts you owe to vendors (created automatically for bills)"};

inline constexpr LineTable INVOICE_LINES{"invoice_lines", "invoice_id", "income_account_id", true};
inline constexpr LineTable BILL_LINES{"bill_lines", "bill_id", "expense_account_id", false};
inline constexpr LineTable VENDOR_CREDIT_LINES{"vendor_credit_lines", "credit_id", "expense_account_id", false};
inline constexpr LineTable PURCHASE_ORDER_LINES{"purchase_order_lines", "po_id", "expense_account_id", true};
inline constexpr LineTable RECURRING_BILL_LINES{"recurring_bill_lines", "recurring_id", "expense_account_id", false};
inline constexpr PaymentTable INVOICE_PAYMENTS{"invoice_payments", "invoice_id"};
inline constexpr PaymentTable BILL_PAYMENTS{"bill_payments", "bill_id"};
inline constexpr PaymentTable BILL_CREDITS{"vendor_credit_applications", "bill_id"};

// How a link to the document reads: {linked, kind, <id_key>, <number_key>, status}.
struct LinkWords {
  const char* posted;   // "invoice"
  const char* voided;   // "void"
  const char* payment;  // "payment"; nullptr for a kind without payments
  const char* id_key;   // "invoice_id"
  const char* number_key;
  bool payment_amount;  // a payment's link carries its amount
};

struct DocumentKind {
  const char* table;          // invoices
  const char* label;          // "invoice", in sentences
  const char* number_column;  // invoice_number
  const char* empty_number;   // shown in a refusal for a document without a number
  const PaymentTable* payments;  // nullptr for a kind without payments
  const char* posted_message;    // the hand-edit refusal; {number} and {verb} are filled in
  LinkWords link;
  const char* link_empty_number;  // the link's number for a document without one
  const char* credited_column;    // credits applied to it, beside amount_paid_cents; nullptr for none
  const PaymentTable* credits;    // the rows credited_column sums; nullptr for none
  // The draft's header and lines.
  const char* party_column;  // customer_id
  const char* date_column;   // invoice_date
  bool has_terms;            // terms and due_date columns
  bool has_subtotal;         // subtotal_cents beside total_cents
  const LineTable* lines;
  const char* new_status = "draft";  // the status a new document is inserted with
};

inline constexpr DocumentKind INVOICE_KIND{
    "invoices", "invoice", "invoice_number", "", &INVOICE_PAYMENTS,
    "This entry was posted by invoice {number}. To {verb} it, use the Invoices screen — a draft can be edited "
    "freely, and a finalized invoice can be voided.",
    {"invoice", "void", "payment", "invoice_id", "invoice_number", true}, "", nullptr, nullptr,
    "customer_id", "invoice_date", true, true, &INVOICE_LINES};

inline constexpr DocumentKind BILL_KIND{
    "bills", "bill", "bill_number", "(no number)", &BILL_PAYMENTS,
    "This entry was posted by bill {number}. To {verb} it, use the Bills screen — a draft can be edited freely, "
    "and a posted bill can be voided.",
    {"bill", "bill_void", "bill_payment", "bill_id", "bill_number", false}, "", "amount_credited_cents", &BILL_CREDITS,
    "vendor_id", "bill_date", true, false, &BILL_LINES};

inline constexpr DocumentKind VENDOR_CREDIT_KIND{
    "vendor_credits", "vendor credit", "credit_number", "(credit memo)", nullptr,
    "This entry was posted by vendor credit {number}. To {verb} it, use the Vendor Credits screen — a draft can "
    "be edited freely, and a posted credit can be voided.",
    {"vendor_credit", "vendor_credit_void", nullptr, "credit_id", "credit_number", false}, "(credit memo)", nullptr, nullptr,
    "vendor_id", "credit_date", false, false, &VENDOR_CREDIT_LINES};

// An order to a vendor: numbered, priced lines, never posted, so it owns no
// entry and is not among DOCUMENT_KINDS.
inline constexpr DocumentKind PURCHASE_ORDER_KIND{
    "purchase_orders", "purchase order", "po_number", "", nullptr, "",
    {"purchase_order", "purchase_order", nullptr, "po_id", "po_number", false}, "", nullptr, nullptr,
    "vendor_id", "po_date", false, false, &PURCHASE_ORDER_LINES, "open"};

// In the order an entry's owner is searched.
inline constexpr const DocumentKind* DOCUMENT_KINDS[] = {&INVOICE_KIND, &BILL_KIND, &VENDOR_CREDIT_KIND};

}  // namespace quilby
