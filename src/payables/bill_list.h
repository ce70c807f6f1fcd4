#pragma once
// One bill as its screen reads it: the document layer's row with its lines
// and payments, and the credits applied to it. Call inside the caller's
// transaction.

#include <cstdint>
#include <string>

#include <SQLiteCpp/Database.h>

#include "base/json.h"

namespace quilby {

// 404 "Bill not found." when there is none.
Json bill_detail(SQLite::Database& db, std::int64_t id, const std::string& today);

}  // namespace quilby
