/*
 * Finds which document a ledger entry belongs to by trying three lookups in turn and stopping at
 * the first hit: an invoice's own entries, then payments, then payables. Both invoice queries
 * select id, number and status as their first three columns, because one helper reads them by
 * position.
 */
#include "receivables/invoice_link.h"

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"
#include "books/money.h"
#include "payables/bill_link.h"
#include "shell/log.h"

namespace quilby {

namespace {

Json linked(const char* kind, SQLite::Statement& row) {
  return {{"linked", true},
          {"kind", kind},
          {"invoice_id", row.getColumn(0).getInt64()},
          {"invoice_number", column_text(row.getColumn(1))},
          {"status", column_text(row.getColumn(2))}};
}

}  // namespace

Json transaction_invoice_link(SQLite::Database& db, std::int64_t txn_id) {
  SQLite::Statement posted(db,
                           "SELECT id, invoice_number, status, void_txn_id = ?1 FROM invoices "
                           "WHERE txn_id = ?1 OR void_txn_id = ?1 ORDER BY id LIMIT 1");
  posted.bind(1, txn_id);
  // Column 3 is the comparison from the SELECT: 1 when the entry matched through void_txn_id. An
  // invoice never voided has null there, the comparison is null too, and getInt reads that as 0,
  // giving "invoice".
  if (posted.executeStep()) return linked(posted.getColumn(3).getInt() == 1 ? "void" : "invoice", posted);

  SQLite::Statement paid(db,
                         "SELECT i.id, i.invoice_number, i.status, p.amount_cents FROM invoice_payments p "
                         "JOIN invoices i ON i.id = p.invoice_id WHERE p.txn_id = ? ORDER BY p.id LIMIT 1");
  paid.bind(1, txn_id);
  if (paid.executeStep()) {
    Json link = linked("payment", paid);
    link["amount"] = from_cents(paid.getColumn(3).getInt64());
    return link;
  }

  try {
    if (auto bill = bill_link_for(db, txn_id)) return *bill;
  } catch (const std::exception& error) {
    // The link only tells a screen what to offer; a payables fault must not hide the entry.
    log()->warn("Bill link lookup failed for transaction {}: {}", txn_id, error.what());
  }
  return {{"linked", false}};
}

}  // namespace quilby
