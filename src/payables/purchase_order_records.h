#pragma once
// A purchase order as stored and as the screens and the printed page read
// it: the row, its priced lines, the list and the print values. Call inside
// the caller's transaction.

#include <cstdint>
#include <optional>
#include <string>

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "books/money.h"

namespace quilby {

struct PurchaseOrder {
  std::int64_t id = 0;
  std::optional<std::int64_t> vendor_id{};
  std::string po_number{};
  std::string po_date{};
  std::string status{};
  std::string memo{};
  std::string property_tag{};
};

// 404 "Purchase order not found." when there is none.
PurchaseOrder existing_po(SQLite::Database& db, std::int64_t id);

// `status` open, converted or cancelled filters (anything else does not);
// `vendor_id` 0 for every vendor. Newest PO date first, then newest id.
Json list_purchase_orders(SQLite::Database& db, const std::string& status, std::int64_t vendor_id);

// 404 when there is none.
Json purchase_order_detail(SQLite::Database& db, std::int64_t id);

// The values of the printed PO; none when there is no such PO.
std::optional<Json> purchase_order_print_values(SQLite::Database& db, std::int64_t id);

}  // namespace quilby
