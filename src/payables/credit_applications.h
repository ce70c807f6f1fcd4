#pragma once
// Applying part of a posted vendor credit to an open bill of the same vendor,
// and removing an application. No entry is posted: both documents already
// moved A/P, so only the bill's credited amount and the credit's applied
// amount change, always re-derived from the application rows. Each writes its
// audit row; call inside the caller's transaction.

#include <cstdint>
#include <string>

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "books/money.h"

namespace quilby {

struct CreditApplied {
  std::string bill_status{};
  Cents bill_credited = 0;
  Cents credit_remaining = 0;
};

// `body` as received (bill_id, amount, date or applied_date); its values are
// checked in order among the credit's and the bill's states.
CreditApplied apply_vendor_credit(SQLite::Database& db, std::int64_t credit_id, const Json& body);

// 404 "Application not found." unless the application belongs to the credit.
void unapply_vendor_credit(SQLite::Database& db, std::int64_t credit_id, std::int64_t application_id);

}  // namespace quilby
