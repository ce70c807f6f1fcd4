#pragma once
// The listing of deposits and the printable security-deposit report: what
// each deposit holds beside the balance of the liability account, and
// whether the two agree. Reads only; never creates the liability account.
// Call inside the caller's transaction, under the database lock.

#include <optional>
#include <string>

#include <SQLiteCpp/Database.h>

#include "base/json.h"

namespace quilby {

struct DepositFilter {
  std::optional<std::string> status;        // "held" or "closed"; nullopt shows all
  std::optional<std::string> property_tag;  // exact match
};

// The answer of GET /api/deposits.
Json list_deposits(SQLite::Database& db, const DepositFilter& filter);

// The values of security_deposits.html as of a canonical date.
Json deposit_report(SQLite::Database& db, const std::string& as_of, bool show_closed);

}  // namespace quilby
