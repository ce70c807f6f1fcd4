#include "receivables/invoice_snapshot.h"

#include <cstdio>

#include "ledger/document_status.h"
#include "receivables/invoice_records.h"

namespace quilby {

namespace {

std::string or_none(const std::string& text) { return text.empty() ? "(none)" : text; }

template <class Item, class Format>
std::string joined(const std::vector<Item>& items, Format format) {
  std::string text;
  for (const Item& item : items) text += (text.empty() ? "" : " | ") + format(item);
  return or_none(text);
}

}  // namespace

std::string quantity_text(double qty) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%g", qty);
  return buffer;
}

Json invoice_snapshot(SQLite::Database& db, std::int64_t invoice_id) {
  const Invoice invoice = existing_invoice(db, invoice_id);
  Json snapshot = Json::object();
  snapshot["Invoice number"] = invoice.invoice_number;
  snapshot["Customer"] = customer_name(db, invoice).value_or("(none)");
  snapshot["Status"] = status_display(invoice.status);
  snapshot["Invoice date"] = invoice.invoice_date;
  snapshot["Due date"] = invoice.due_date;
  snapshot["Terms"] = or_none(invoice.terms);
  snapshot["Total"] = money_text(invoice.total);
  snapshot["Paid"] = money_text(invoice.paid);
  snapshot["Balance"] = money_text(invoice_balance(invoice));
  snapshot["Line items"] = joined(invoice_lines(db, invoice_id), [](const InvoiceLine& line) {
    const std::string code = line.account_code.value_or("");
    return (line.description.empty() ? "(no description)" : line.description) + " — " + quantity_text(line.qty) +
           " x " + money_text(line.rate) + " = " + money_text(line.amount) + " [" + (code.empty() ? "?" : code) + "]";
  });
  snapshot["Payments"] = joined(document_payments(db, INVOICE_PAYMENTS, invoice_id), [](const DocumentPayment& payment) {
    return payment.paid_date + ": " + money_text(payment.amount);
  });
  if (!invoice.memo.empty()) snapshot["Memo"] = invoice.memo;
  if (!invoice.property_tag.empty()) snapshot["Segment"] = invoice.property_tag;
  snapshot["Ledger entry"] = invoice.txn_id ? "#" + std::to_string(*invoice.txn_id) : "(not posted)";
  if (invoice.void_txn_id) snapshot["Reversing entry"] = "#" + std::to_string(*invoice.void_txn_id);
  return snapshot;
}

}  // namespace quilby
