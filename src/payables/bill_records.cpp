/*
 * Binds the generic document readers to the bill's own table kind and members, and reads the
 * applied credits with a query of its own. The other payables code here loads a bill through
 * existing_bill and passes that record to the balance, reference and vendor helpers, so their
 * answers are as old as the record.
 */
#include "payables/bill_records.h"

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"
#include "documents/document_balance.h"
#include "documents/document_parties.h"

namespace quilby {

namespace {

// Filled by position: the number and the date are both strings, so their order matters.
constexpr RecordMembers<Bill> BILL_MEMBERS{&Bill::vendor_id, &Bill::bill_number, &Bill::bill_date};

}  // namespace

Bill existing_bill(SQLite::Database& db, std::int64_t id) { return existing_document(db, BILL_KIND, BILL_MEMBERS, id); }

std::vector<DocumentPayment> bill_payments(SQLite::Database& db, std::int64_t bill_id) {
  return document_payments(db, BILL_PAYMENTS, bill_id);
}

std::vector<AppliedCredit> applied_credits(SQLite::Database& db, std::int64_t bill_id) {
  // The LEFT JOIN keeps an application whose credit row is gone; its number is then NULL.
  SQLite::Statement query(db,
                          "SELECT a.id, a.credit_id, c.credit_number, a.amount_cents, a.applied_date "
                          "FROM vendor_credit_applications a LEFT JOIN vendor_credits c ON c.id = a.credit_id "
                          "WHERE a.bill_id = ? ORDER BY a.applied_date, a.id");
  query.bind(1, bill_id);
  std::vector<AppliedCredit> credits;
  while (query.executeStep()) {
    const std::int64_t credit_id = query.getColumn(1).getInt64();
    std::string number = column_text(query.getColumn(2));
    // For example, credit 12 without a number is shown as "VC#12".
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
