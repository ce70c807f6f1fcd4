#include "receivables/invoice_records.h"

#include "base/columns.h"
#include "base/refusal.h"
#include "documents/document_balance.h"
#include "documents/document_parties.h"
#include "documents/document_status.h"

namespace quilby {

namespace {

Json optional_json(const auto& value) { return value ? Json(*value) : Json(); }

}  // namespace

Invoice existing_invoice(SQLite::Database& db, std::int64_t id) {
  SQLite::Statement query(db,
                          "SELECT id, customer_id, invoice_number, invoice_date, due_date, terms, status, memo, "
                          "property_tag, total_cents, amount_paid_cents, txn_id, void_txn_id FROM invoices WHERE id = ?");
  query.bind(1, id);
  if (!query.executeStep()) throw not_found("Invoice not found.");
  Invoice invoice;
  invoice.id = query.getColumn(0).getInt64();
  invoice.customer_id = column_id(query.getColumn(1));
  invoice.invoice_number = column_text(query.getColumn(2));
  invoice.invoice_date = column_text(query.getColumn(3));
  invoice.due_date = column_text(query.getColumn(4));
  invoice.terms = column_text(query.getColumn(5));
  invoice.status = column_text(query.getColumn(6));
  invoice.memo = column_text(query.getColumn(7));
  invoice.property_tag = column_text(query.getColumn(8));
  invoice.total = query.getColumn(9).getInt64();
  invoice.paid = query.getColumn(10).getInt64();
  invoice.txn_id = column_id(query.getColumn(11));
  invoice.void_txn_id = column_id(query.getColumn(12));
  return invoice;
}

std::vector<InvoiceLine> invoice_lines(SQLite::Database& db, std::int64_t invoice_id) {
  SQLite::Statement query(db,
                          "SELECT l.id, l.description, l.qty, l.rate_cents, l.amount_cents, l.income_account_id, "
                          "a.code, a.name, l.segment FROM invoice_lines l "
                          "LEFT JOIN accounts a ON a.id = l.income_account_id "
                          "WHERE l.invoice_id = ? ORDER BY l.sort_order, l.id");
  query.bind(1, invoice_id);
  std::vector<InvoiceLine> lines;
  while (query.executeStep()) {
    lines.push_back({query.getColumn(0).getInt64(), column_text(query.getColumn(1)), query.getColumn(2).getDouble(),
                     query.getColumn(3).getInt64(), query.getColumn(4).getInt64(), query.getColumn(5).getInt64(),
                     column_optional_text(query.getColumn(6)), column_optional_text(query.getColumn(7)),
                     column_text(query.getColumn(8))});
  }
  return lines;
}

Cents invoice_balance(const Invoice& invoice) { return document_balance(invoice.status, invoice.total, invoice.paid); }

std::optional<std::string> customer_name(SQLite::Database& db, const Invoice& invoice) {
  return party_name(db, invoice.customer_id);
}

Json invoice_rows(SQLite::Database& db, const std::string& where_and_order,
                  const std::function<void(SQLite::Statement&)>& bind, const std::string& today) {
  SQLite::Statement query(db,
                          "SELECT d.*, p.name AS customer_name FROM invoices d "
                          "LEFT JOIN payees p ON p.id = d.customer_id" + where_and_order);
  bind(query);
  Json rows = Json::array();
  while (query.executeStep()) {
    Json row = Json::object();
    for (int i = 0; i < query.getColumnCount(); ++i) row[query.getColumnName(i)] = column_json(query.getColumn(i));
    const std::string status = row["status"].get<std::string>();
    const Cents total = row["total_cents"].get<Cents>();
    const Cents paid = row["amount_paid_cents"].get<Cents>();
    const Cents balance = document_balance(status, total, paid);
    row["balance_cents"] = balance;
    row["total"] = from_cents(total);
    row["subtotal"] = from_cents(row["subtotal_cents"].get<Cents>());
    row["amount_paid"] = from_cents(paid);
    row["balance"] = from_cents(balance);
    row["derived_status"] =
        derived_status(status, total - paid, row["due_date"].get<std::string>(), today);
    rows.push_back(std::move(row));
  }
  return rows;
}

Json invoice_detail(SQLite::Database& db, std::int64_t id, const std::string& today) {
  Json rows = invoice_rows(db, " WHERE d.id = ?", [&](SQLite::Statement& query) { query.bind(1, id); }, today);
  if (rows.empty()) throw not_found("Invoice not found.");
  Json invoice = std::move(rows[0]);
  Json lines = Json::array();
  for (const InvoiceLine& line : invoice_lines(db, id)) {
    lines.push_back({{"id", line.id},
                     {"description", line.description},
                     {"qty", line.qty},
                     {"rate", from_cents(line.rate)},
                     {"amount", from_cents(line.amount)},
                     {"income_account_id", line.income_account_id},
                     {"account_code", optional_json(line.account_code)},
                     {"account_name", optional_json(line.account_name)},
                     {"segment", line.segment}});
  }
  Json payments = Json::array();
  for (const DocumentPayment& payment : document_payments(db, INVOICE_PAYMENTS, id)) {
    payments.push_back({{"id", payment.id},
                        {"txn_id", optional_json(payment.txn_id)},
                        {"amount", from_cents(payment.amount)},
                        {"paid_date", payment.paid_date}});
  }
  invoice["lines"] = std::move(lines);
  invoice["payments"] = std::move(payments);
  return invoice;
}

}  // namespace quilby
