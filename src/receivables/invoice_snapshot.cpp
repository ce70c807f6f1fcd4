#include "receivables/invoice_snapshot.h"

#include <cstdio>

#include "documents/document_snapshot.h"
#include "documents/document_status.h"
#include "receivables/invoice_records.h"

namespace quilby {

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
  snapshot["Terms"] = text_or_none(invoice.terms);
  snapshot["Total"] = money_text(invoice.total);
  snapshot["Paid"] = money_text(invoice.paid);
  snapshot["Balance"] = money_text(invoice_balance(invoice));
  snapshot["Line items"] = joined_or_none(invoice_lines(db, invoice_id), [](const InvoiceLine& line) {
    const std::string code = line.account_code.value_or("");
    return (line.description.empty() ? "(no description)" : line.description) + " — " + quantity_text(line.qty) +
           " x " + money_text(line.rate) + " = " + money_text(line.amount) + " [" + (code.empty() ? "?" : code) + "]";
  });
  put_snapshot_ending(snapshot, {document_payments(db, INVOICE_PAYMENTS, invoice_id), invoice.memo,
                                 invoice.property_tag, invoice.txn_id, invoice.void_txn_id});
  return snapshot;
}

}  // namespace quilby
