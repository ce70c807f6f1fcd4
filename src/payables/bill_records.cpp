#include "payables/bill_records.h"

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"
#include "base/refusal.h"
#include "documents/document_balance.h"
#include "documents/document_parties.h"

namespace quilby {

std::optional<Bill> find_bill(SQLite::Database& db, std::int64_t id) {
  SQLite::Statement query(db,
                          "SELECT id, vendor_id, bill_number, bill_date, due_date, terms, status, memo, property_tag, "
                          "total_cents, amount_paid_cents, amount_credited_cents, txn_id, void_txn_id "
                          "FROM bills WHERE id = ?");
  query.bind(1, id);
  if (!query.executeStep()) return std::nullopt;
  Bill bill;
  bill.id = query.getColumn(0).getInt64();
  bill.vendor_id = column_id(query.getColumn(1));
  bill.bill_number = column_text(query.getColumn(2));
  bill.bill_date = column_text(query.getColumn(3));
  bill.due_date = column_text(query.getColumn(4));
  bill.terms = column_text(query.getColumn(5));
  bill.status = column_text(query.getColumn(6));
  bill.memo = column_text(query.getColumn(7));
  bill.property_tag = column_text(query.getColumn(8));
  bill.total = query.getColumn(9).getInt64();
  bill.paid = query.getColumn(10).getInt64();
  bill.credited = query.getColumn(11).getInt64();
  bill.txn_id = column_id(query.getColumn(12));
  bill.void_txn_id = column_id(query.getColumn(13));
  return bill;
}

Bill existing_bill(SQLite::Database& db, std::int64_t id) {
  auto bill = find_bill(db, id);
  if (!bill) throw not_found("Bill not found.");
  return *bill;
}

std::vector<BillLine> expense_lines(SQLite::Database& db, const LineTable& table, std::int64_t document_id) {
  // Names come from the fixed line tables only; the id is bound.
  SQLite::Statement query(db, std::string("SELECT l.id, l.description, l.amount_cents, l.") + table.account_column +
                                  ", a.code, a.name, l.segment FROM " + table.table + " l LEFT JOIN accounts a ON a.id = l." +
                                  table.account_column + " WHERE l." + table.owner_column +
                                  " = ? ORDER BY l.sort_order, l.id");
  query.bind(1, document_id);
  std::vector<BillLine> lines;
  while (query.executeStep()) {
    lines.push_back({query.getColumn(0).getInt64(), column_text(query.getColumn(1)), query.getColumn(2).getInt64(),
                     query.getColumn(3).getInt64(), column_optional_text(query.getColumn(4)),
                     column_optional_text(query.getColumn(5)), column_text(query.getColumn(6))});
  }
  return lines;
}

std::vector<BillLine> bill_lines(SQLite::Database& db, std::int64_t bill_id) {
  return expense_lines(db, BILL_LINES, bill_id);
}

Json expense_lines_json(const std::vector<BillLine>& lines) {
  Json rows = Json::array();
  for (const BillLine& line : lines) {
    rows.push_back({{"id", line.id},
                    {"description", line.description},
                    {"amount", from_cents(line.amount)},
                    {"expense_account_id", line.expense_account_id},
                    {"account_code", line.account_code ? Json(*line.account_code) : Json()},
                    {"account_name", line.account_name ? Json(*line.account_name) : Json()},
                    {"segment", line.segment}});
  }
  return rows;
}

std::vector<DocumentPayment> bill_payments(SQLite::Database& db, std::int64_t bill_id) {
  return document_payments(db, BILL_PAYMENTS, bill_id);
}

std::vector<AppliedCredit> applied_credits(SQLite::Database& db, std::int64_t bill_id) {
  SQLite::Statement query(db,
                          "SELECT a.id, a.credit_id, c.credit_number, a.amount_cents, a.applied_date "
                          "FROM vendor_credit_applications a LEFT JOIN vendor_credits c ON c.id = a.credit_id "
                          "WHERE a.bill_id = ? ORDER BY a.applied_date, a.id");
  query.bind(1, bill_id);
  std::vector<AppliedCredit> credits;
  while (query.executeStep()) {
    const std::int64_t credit_id = query.getColumn(1).getInt64();
    std::string number = column_text(query.getColumn(2));
    if (number.empty()) number = "VC#" + std::to_string(credit_id);
    credits.push_back({query.getColumn(0).getInt64(), credit_id, number, query.getColumn(3).getInt64(),
                       column_text(query.getColumn(4))});
  }
  return credits;
}

Cents bill_balance(const Bill& bill) { return document_balance(bill.status, bill.total, bill.paid, bill.credited); }

std::string bill_reference(const Bill& bill) {
  return bill.bill_number.empty() ? "BILL#" + std::to_string(bill.id) : bill.bill_number;
}

std::optional<std::string> vendor_name(SQLite::Database& db, const Bill& bill) {
  return party_name(db, bill.vendor_id);
}

}  // namespace quilby
