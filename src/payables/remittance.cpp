/*
 * Gathers the values printed on the remittance advice for one bill payment. The payment is looked
 * up first, then the bill with its payments and credits, and the sums are laid over the
 * letterhead's values together with the vendor's details. Amounts stay in cents until they are put
 * in printed form.
 */
#include "payables/remittance.h"

#include <algorithm>

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"
#include "base/text.h"
#include "documents/printed_money.h"
#include "ledger/payee_address.h"
#include "ledger/payees.h"
#include "payables/bill_records.h"
#include "settings/display_dates.h"
#include "settings/letterhead.h"

namespace quilby {

std::optional<Json> remittance_values(SQLite::Database& db, std::int64_t bill_id, std::int64_t payment_id) {
  // Matching both ids keeps a payment from being shown under another bill. The left join keeps a
  // payment that has no transaction.
  SQLite::Statement query(db,
                          "SELECT p.amount_cents, p.paid_date, t.notes FROM bill_payments p "
                          "LEFT JOIN transactions t ON t.id = p.txn_id WHERE p.id = ? AND p.bill_id = ?");
  query.bind(1, payment_id);
  query.bind(2, bill_id);
  if (!query.executeStep()) return std::nullopt;
  const Cents amount = query.getColumn(0).getInt64();
  const std::string paid_date = column_text(query.getColumn(1));
  const std::string memo(trimmed(column_text(query.getColumn(2))));
  const Bill bill = existing_bill(db, bill_id);

  Cents all_payments = 0;
  for (const DocumentPayment& payment : bill_payments(db, bill_id)) all_payments += payment.amount;
  Cents credits = 0;
  for (const AppliedCredit& credit : applied_credits(db, bill_id)) credits += credit.amount;

  Json values = letterhead(db);
  // Without a vendor the keys are still set, to empty text or an empty list.
  const std::optional<Payee> vendor = bill.vendor_id ? find_payee(db, *bill.vendor_id) : std::nullopt;
  values["vendor_name"] = vendor ? vendor->name : "";
  values["vendor_contact"] = vendor ? payee_field(*vendor, "contact") : "";
  values["vendor_phone"] = vendor ? payee_field(*vendor, "phone") : "";
  values["vendor_addr"] = vendor ? Json(payee_address_block(*vendor)) : Json::array();
  values["bill_number"] = bill.bill_number.empty() ? "(no number)" : bill.bill_number;
  const std::string format = date_format_of(db);
  values["bill_date"] = format_iso(bill.bill_date, format);
  values["paid_date"] = format_iso(paid_date, format);
  put_printed_money(values, "payment_amount", amount);
  put_printed_money(values, "bill_total", bill.total);
  // The sum includes this payment, so it is taken out again. On a 1000.00 bill with payments of
  // 300.00 and 200.00 and credits of 100.00, the advice for the 300.00 shows 200.00 as other
  // payments and 400.00 as balance. Both figures stop at zero.
  put_printed_money(values, "other_payments", std::max<Cents>(all_payments - amount, 0));
  put_printed_money(values, "credits_applied", credits);
  put_printed_money(values, "balance_after", std::max<Cents>(bill.total - all_payments - credits, 0));
  values["memo"] = memo;
  // Reads back values set above, so it must follow them.
  values["vendor_attn"] = shown_if_any(values["vendor_contact"].get<std::string>());
  values["vendor_phone_line"] = shown_if_any(values["vendor_phone"].get<std::string>());
  values["memo_line"] = shown_if_any(memo);
  return values;
}

}  // namespace quilby
