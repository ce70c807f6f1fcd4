#pragma once
// The cash diagnostics of the main checking account (code 1000) over the
// current year: its opening and current balance, every movement broken down
// by the type of the accounts on the other side, what the offsets leave
// unexplained, and the largest movements. Reads only; call inside the
// caller's transaction.

#include <optional>
#include <string>

#include <SQLiteCpp/Database.h>

#include "base/json.h"

namespace quilby {

// Through `today` (ISO), from 1 January of its year. Nothing when the
// company has no active account "1000".
std::optional<Json> cash_diagnostics(SQLite::Database& db, const std::string& today);

}  // namespace quilby
