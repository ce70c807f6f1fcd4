#pragma once
// The trial balance as of a date: every account that holds a balance, in the
// debit or the credit column, and whether the columns agree. Accounts made
// inactive while still holding a balance are listed too (marked), so that
// balanced books always read balanced. Call inside the caller's transaction.

#include <string>

#include <SQLiteCpp/Database.h>

#include "base/json.h"

namespace quilby {

// The values of trial_balance.html; `as_of` is compared as text, as given.
Json trial_balance(SQLite::Database& db, const std::string& as_of);

}  // namespace quilby
