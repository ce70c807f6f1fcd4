#pragma once
// The statement of owner's equity over a period: each active equity account's
// beginning, credits, debits and end, and the period's net income flowing in.
// Call inside the caller's transaction.

#include <string>

#include <SQLiteCpp/Database.h>

#include "base/json.h"

namespace quilby {

// The values of equity_statement.html; `start` and `end` are compared as text, as given.
Json equity_statement(SQLite::Database& db, const std::string& start, const std::string& end);

}  // namespace quilby
