#pragma once
// A vendor credit as stored and as the screens read it: its row, the
// reference that names it, what remains of it, and the credit object of
// lists and details. Call inside the caller's transaction.

#include <cstdint>
#include <optional>
#include <string>

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "books/money.h"

namespace quilby {

struct VendorCredit {
  std::int64_t id = 0;
  std::optional<std::int64_t> vendor_id{};
  std::string credit_number{};
  std::string credit_date{};
  std::string status{};  // draft, open or void
  std::string memo{};
  std::string property_tag{};
  Cents total = 0;
  Cents applied = 0;
  std::optional<std::int64_t> txn_id{};
};

// 404 "Credit memo not found." when there is none.
VendorCredit existing_credit(SQLite::Database& db, std::int64_t id);

// The credit number, or "VC#" and the id when it has none.
std::string credit_reference(const VendorCredit& credit);

// total - applied; 0 for a void credit.
Cents credit_remaining(const VendorCredit& credit);

// `status` filters the stored status when it is draft, open or void (the
// caller trims and lower-cases it); `vendor_id` 0 is no filter. By
// credit_date descending, then id descending.
Json list_vendor_credits(SQLite::Database& db, const std::string& status, std::int64_t vendor_id);

// 404 "Credit memo not found." when there is none.
Json vendor_credit_detail(SQLite::Database& db, std::int64_t id);

}  // namespace quilby
