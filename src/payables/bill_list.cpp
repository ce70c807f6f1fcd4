/*
 * Builds a bill's detail by taking the document layer's JSON and adding the credits applied to it,
 * with amounts converted from cents.
 */
#include "payables/bill_list.h"

#include "books/money.h"
#include "documents/document_kinds.h"
#include "documents/document_rows.h"
#include "payables/bill_records.h"

namespace quilby {

Json bill_detail(SQLite::Database& db, std::int64_t id, const std::string& today) {
  Json bill = document_detail(db, BILL_KIND, id, today);
  Json credits = Json::array();
  for (const AppliedCredit& credit : applied_credits(db, id)) {
    credits.push_back({{"id", credit.id},
                       {"credit_id", credit.credit_id},
                       {"credit_number", credit.credit_number},
                       {"amount", from_cents(credit.amount)},
                       {"applied_date", credit.applied_date}});
  }
  // Set even when no credit is applied, so a reader finds an empty array rather than a missing
  // key.
  bill["credits_applied"] = std::move(credits);
  return bill;
}

}  // namespace quilby
