#pragma once
// A recurring bill template as stored and as the screens read it: the row,
// its lines and the list. Call inside the caller's transaction.

#include <cstdint>
#include <optional>
#include <string>

#include <SQLiteCpp/Database.h>

#include "base/json.h"

namespace quilby {

struct RecurringBill {
  std::int64_t id = 0;
  std::optional<std::int64_t> vendor_id{};
  std::string name{};
  std::string frequency{};
  std::string next_date{};
  std::string terms{};
  std::string memo{};
  std::string property_tag{};
};

// 404 "Recurring bill not found." when there is none.
RecurringBill existing_recurring_bill(SQLite::Database& db, std::int64_t id);

// Every template, active ones first, then by next date.
Json list_recurring_bills(SQLite::Database& db);

}  // namespace quilby
