#pragma once
// Payments to 1099 contractors made outside bills, recorded so that the 1099
// report sees them; they post nothing (the payment itself is whatever entry
// the user made). Bodies are read at the edge; the database functions run
// inside the caller's transaction and write their audit rows.

#include <cstdint>
#include <optional>
#include <string>

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "books/money.h"

namespace quilby {

struct Payment1099Input {
  std::optional<std::int64_t> vendor_id;
  Json paid_date;  // as sent: checked after the vendor
  Json amount;
  std::string memo;  // trimmed
};

Payment1099Input read_payment_1099_body(const Json& body);

// Checks in order (vendor, its flag, date, amount), then records; the new id.
std::int64_t record_payment_1099(SQLite::Database& db, const Payment1099Input& input);

// Newest first; `vendor_id` 0 or none lists every vendor's.
Json list_payments_1099(SQLite::Database& db, std::optional<std::int64_t> vendor_id);

// 404 "Entry not found." for an id that names no row.
void delete_payment_1099(SQLite::Database& db, std::int64_t id);

}  // namespace quilby
