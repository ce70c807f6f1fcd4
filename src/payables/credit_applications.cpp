/*
 * Links vendor credits to bills through application rows and keeps the stored sums on both sides
 * in step with them. Applying checks the credit, the bill, the amount and the date in that order,
 * and only then writes. Both operations follow one sequence: snapshot the bill, change the
 * application row, recalculate bill and credit, then audit with a second snapshot. Skipping the
 * recalculation would leave both documents with old balances.
 */
#include "payables/credit_applications.h"

#include <SQLiteCpp/Statement.h>

#include "base/json_fields.h"
#include "base/refusal.h"
#include "base/text.h"
#include "books/audit.h"
#include "books/dates.h"
#include "documents/document_header.h"
#include "documents/document_payments.h"
#include "ledger/transaction_body.h"
#include "payables/bill_records.h"
#include "payables/bill_snapshot.h"
#include "payables/payments.h"
#include "payables/vendor_credit_records.h"

namespace quilby {

namespace {

void recalc_credit(SQLite::Database& db, std::int64_t credit_id) {
  // The sum is taken again from the rows instead of adding or subtracting a difference. COALESCE
  // matters when the last application is removed: SUM over no rows is NULL, and applied_cents must
  // become 0.
  SQLite::Statement update(db,
                           "UPDATE vendor_credits SET applied_cents = (SELECT COALESCE(SUM(amount_cents), 0) FROM "
                           "vendor_credit_applications WHERE credit_id = vendor_credits.id), "
                           "updated_at = datetime('now') WHERE id = ?");
  update.bind(1, credit_id);
  update.exec();
}

Cents apply_amount(const Json& body) {
  return positive_amount(body.value("amount", Json()), "Invalid amount",
                         "The amount to apply must be greater than zero.");
}

// The trimmed `date`, else `applied_date`, else today.
std::string applied_date(const Json& body) {
  for (const char* key : {"date", "applied_date"}) {
    auto it = body.find(key);
    // A key that is missing, not a string or blank is passed over, so a blank `date` still lets
    // `applied_date` count. Text that is present but not a date is refused and does not fall
    // through to the next key.
    if (it == body.end() || !it->is_string() || trimmed(it->get_ref<const std::string&>()).empty()) continue;
    auto date = document_date(trimmed(it->get_ref<const std::string&>()));
    if (!date) throw bad_request("Invalid date " + shown_value(*it) + " — expected YYYY-MM-DD.");
    return *date;
  }
  return today_iso();
}

void recalc_both(SQLite::Database& db, std::int64_t bill_id, std::int64_t credit_id) {
  recalc_bill(db, bill_id);
  recalc_credit(db, credit_id);
}

}  // namespace

CreditApplied apply_vendor_credit(SQLite::Database& db, std::int64_t credit_id, const Json& body) {
  const VendorCredit credit = existing_credit(db, credit_id);
  if (credit.status == "draft") throw conflict("Post this credit memo before applying it to a bill.");
  if (credit.status == "void") throw conflict("This credit memo has been voided.");
  // A body that is not an object is treated as having no bill_id. The later reads of amount and
  // date rely on this step to have refused such a body.
  const auto bill_id = whole_number(body.is_object() ? body.value("bill_id", Json()) : Json());
  if (!bill_id) throw bad_request("A bill is required.");
  const Bill bill = existing_bill(db, *bill_id);
  if (bill.status == "draft") throw conflict("Approve this bill before applying a credit to it.");
  if (bill.status == "void") throw conflict("This bill has been voided.");
  // A missing vendor counts as 0 on both sides, so a credit and a bill that both lack one are
  // taken as matching.
  if (credit.vendor_id.value_or(0) != bill.vendor_id.value_or(0)) {
    throw bad_request("This credit is from a different vendor than the bill.");
  }
  const Cents amount = apply_amount(body);
  // With a total of 50000 cents and 20000 applied, 30000 is left: applying 30000 passes and 30001
  // is refused. The bill's balance sets a second limit in the same way.
  const Cents left = credit.total - credit.applied;
  if (amount > left) throw bad_request("That is more than the $" + money_text(left) + " left on this credit memo.");
  if (amount > bill_balance(bill)) {
    throw bad_request("That is more than the $" + money_text(bill_balance(bill)) + " still owed on this bill.");
  }
  const std::string date = applied_date(body);

  // Must come before the insert and the recalculation, which change what the snapshot shows.
  const Json before = bill_snapshot(db, bill.id);
  SQLite::Statement insert(db,
                           "INSERT INTO vendor_credit_applications (credit_id, bill_id, amount_cents, applied_date) "
                           "VALUES (?, ?, ?, ?)");
  insert.bind(1, credit_id);
  insert.bind(2, bill.id);
  insert.bind(3, amount);
  insert.bind(4, date);
  insert.exec();
  recalc_both(db, bill.id, credit_id);
  audit(db, "create", "credit_application", credit_id,
        "Applied " + money_text(amount) + " of credit " + credit_reference(credit) + " to bill " + bill_reference(bill),
        Json{{"before", before}, {"after", bill_snapshot(db, bill.id)}, {"credit_id", credit_id}, {"bill_id", bill.id}});
  // `bill` and `credit` still hold the values read before the insert, so both are read again for
  // the answer.
  const Bill after = existing_bill(db, bill.id);
  return {after.status, after.credited, credit_remaining(existing_credit(db, credit_id))};
}

void unapply_vendor_credit(SQLite::Database& db, std::int64_t credit_id, std::int64_t application_id) {
  // Matching on both ids keeps an application of another credit from being removed through this
  // one. The bill and amount are read here because the audit needs them after the row is gone.
  SQLite::Statement query(db, "SELECT bill_id, amount_cents FROM vendor_credit_applications WHERE id = ? AND credit_id = ?");
  query.bind(1, application_id);
  query.bind(2, credit_id);
  if (!query.executeStep()) throw not_found("Application not found.");
  const std::int64_t bill_id = query.getColumn(0).getInt64();
  const Cents amount = query.getColumn(1).getInt64();
  const VendorCredit credit = existing_credit(db, credit_id);
  const Json before = bill_snapshot(db, bill_id);
  SQLite::Statement remove(db, "DELETE FROM vendor_credit_applications WHERE id = ?");
  remove.bind(1, application_id);
  remove.exec();
  // With the row deleted, the sums come out lower by its amount and the bill owes it again.
  recalc_both(db, bill_id, credit_id);
  audit(db, "delete", "credit_application", credit_id,
        "Unapplied " + money_text(amount) + " of credit " + credit_reference(credit) + " from a bill",
        Json{{"before", before}, {"after", bill_snapshot(db, bill_id)}, {"credit_id", credit_id}, {"bill_id", bill_id}});
}

}  // namespace quilby
