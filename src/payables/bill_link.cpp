/*
 * Finds the document behind a ledger entry by trying bills, then bill payments, then vendor
 * credits, and stops at the first match. Each query puts id, number and status in columns 0 to 2,
 * because link() reads them by position.
 */
#include "payables/bill_link.h"

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"

namespace quilby {

namespace {

Json link(const char* kind, SQLite::Statement& row) {
  return {{"linked", true},
          {"kind", kind},
          {"bill_id", row.getColumn(0).getInt64()},
          {"bill_number", column_text(row.getColumn(1))},
          {"status", column_text(row.getColumn(2))}};
}

}  // namespace

std::optional<Json> bill_link_for(SQLite::Database& db, std::int64_t txn_id) {
  // ?1 is bound once and used three times. Column 3 tells the two entries apart: for a bill with
  // txn_id 40 and void_txn_id 55, entry 55 gives 1 and "bill_void", entry 40 gives 0 and "bill".
  // On an unvoided bill the comparison is NULL, which reads as 0.
  SQLite::Statement bill(db,
                         "SELECT id, bill_number, status, void_txn_id = ?1 FROM bills "
                         "WHERE txn_id = ?1 OR void_txn_id = ?1 ORDER BY id LIMIT 1");
  bill.bind(1, txn_id);
  if (bill.executeStep()) return link(bill.getColumn(3).getInt() ? "bill_void" : "bill", bill);

  SQLite::Statement payment(db,
                            "SELECT b.id, b.bill_number, b.status FROM bill_payments p JOIN bills b ON b.id = p.bill_id "
                            "WHERE p.txn_id = ? ORDER BY p.id LIMIT 1");
  payment.bind(1, txn_id);
  if (payment.executeStep()) return link("bill_payment", payment);

  try {
    SQLite::Statement credit(db,
                             "SELECT id, CASE WHEN credit_number = '' OR credit_number IS NULL THEN '(credit memo)' "
                             "ELSE credit_number END, status, void_txn_id = ?1 FROM vendor_credits "
                             "WHERE txn_id = ?1 OR void_txn_id = ?1 ORDER BY id LIMIT 1");
    credit.bind(1, txn_id);
    if (credit.executeStep()) return link(credit.getColumn(3).getInt() ? "bill_void" : "bill", credit);
  } catch (const SQLite::Exception&) {
    // A database error while looking at vendor credits means "no owner found here".
  }
  return std::nullopt;
}

}  // namespace quilby
