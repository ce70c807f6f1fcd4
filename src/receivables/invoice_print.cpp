/*
 * Gathers what the invoice template prints into one JSON object, which starts as the letterhead
 * and gains the invoice's keys. Dates go through the company's format and money through
 * put_printed_money, so formatting is settled here. The closing *_line values are built from
 * fields read earlier, so they come last.
 */
#include "receivables/invoice_print.h"

#include <SQLiteCpp/Statement.h>

#include "documents/document_status.h"
#include "documents/printed_money.h"
#include "ledger/payee_address.h"
#include "receivables/invoice_records.h"
#include "settings/display_dates.h"
#include "settings/letterhead.h"

namespace quilby {

namespace {

// None when there is no such invoice.
std::optional<Cents> stored_subtotal(SQLite::Database& db, std::int64_t id) {
  SQLite::Statement query(db, "SELECT subtotal_cents FROM invoices WHERE id = ?");
  query.bind(1, id);
  if (!query.executeStep()) return std::nullopt;
  return query.getColumn(0).getInt64();
}

}  // namespace

std::optional<Json> invoice_print_values(SQLite::Database& db, std::int64_t invoice_id) {
  // Serves as the existence test as well: existing_invoice throws for a missing id, while this
  // function has to answer none, so the subtotal is asked for first.
  const std::optional<Cents> subtotal = stored_subtotal(db, invoice_id);
  if (!subtotal) return std::nullopt;
  const Invoice invoice = existing_invoice(db, invoice_id);
  const std::string format = date_format_of(db);
  // An invoice without a customer, or whose customer is not found, still prints: name, contact and
  // phone become empty text and the address an empty list.
  const std::optional<Payee> customer = invoice.customer_id ? find_payee(db, *invoice.customer_id) : std::nullopt;

  Json values = letterhead(db);
  values["invoice_number"] = invoice.invoice_number;
  values["status"] = invoice.status;
  values["status_label"] = status_display(invoice.status);
  values["is_void"] = invoice.status == "void";
  values["customer_name"] = customer ? customer->name : "";
  values["customer_contact"] = customer ? payee_field(*customer, "contact") : "";
  values["customer_phone"] = customer ? payee_field(*customer, "phone") : "";
  values["customer_addr"] = customer ? Json(payee_address_block(*customer)) : Json::array();
  values["invoice_date"] = format_iso(invoice.invoice_date, format);
  values["due_date"] = format_iso(invoice.due_date, format);
  values["terms"] = invoice.terms;
  values["memo"] = invoice.memo;
  values["segment"] = invoice.property_tag;

  Json lines = Json::array();
  for (const ShownLine& line : invoice_lines(db, invoice_id)) {
    Json printed = {{"description", line.description}, {"qty", line.qty}, {"qty_text", printed_quantity(line.qty)}};
    put_printed_money(printed, "rate", line.rate);
    put_printed_money(printed, "amount", line.amount);
    lines.push_back(std::move(printed));
  }
  values["lines"] = std::move(lines);
  put_printed_money(values, "subtotal", *subtotal);
  put_printed_money(values, "total", invoice.total);
  put_printed_money(values, "amount_paid", invoice.paid);
  // Not always total less paid as printed above: a void invoice of 100.00 shows its total but a
  // balance of 0.
  put_printed_money(values, "balance", invoice_balance(invoice));

  Json payments = Json::array();
  for (const DocumentPayment& payment : document_payments(db, INVOICE_PAYMENTS, invoice_id)) {
    Json printed = {{"paid_date", format_iso(payment.paid_date, format)}};
    put_printed_money(printed, "amount", payment.amount);
    payments.push_back(std::move(printed));
  }
  // Has to be asked before the next line moves the array's contents away.
  values["has_payments"] = !payments.empty();
  values["payments"] = std::move(payments);
  // Reads back the contact and phone set above, so a missing customer arrives here as empty text
  // and needs no second test.
  values["customer_contact_line"] = shown_if_any(values["customer_contact"].get<std::string>());
  values["customer_phone_line"] = shown_if_any(values["customer_phone"].get<std::string>());
  values["terms_line"] = shown_if_any(invoice.terms);
  values["memo_line"] = shown_if_any(invoice.memo);
  values["segment_line"] = shown_if_any(invoice.property_tag);
  return values;
}

}  // namespace quilby
