#pragma once
// Purchase orders: open orders that post nothing, edited, cancelled or
// deleted while open, and converted into a draft bill carrying their lines.
// Each writes its audit row; call inside the caller's transaction.

#include <cstdint>
#include <optional>
#include <string>

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "documents/document_numbers.h"
#include "payables/purchase_order_body.h"

namespace quilby {

// The number a PO created now without one would get; reserves nothing.
std::string next_po_number(SQLite::Database& db);

NumberedDocument create_purchase_order(SQLite::Database& db, const PurchaseOrderInput& input);

// 404, 409 unless open, then the reference checks.
void update_purchase_order(SQLite::Database& db, std::int64_t id, const PurchaseOrderInput& input);

// 404, 409 when converted.
void delete_purchase_order(SQLite::Database& db, std::int64_t id);

// 404, 409 unless open.
void cancel_purchase_order(SQLite::Database& db, std::int64_t id);

// The optional body of a conversion, read at the edge: an unreadable or
// absent bill date is today, empty terms are "Net 30".
struct ConversionInput {
  std::string bill_date{};  // canonical
  std::string terms{};
};
ConversionInput read_conversion_body(const Json& body);

// Answers the new draft bill's id.
std::int64_t convert_purchase_order(SQLite::Database& db, std::int64_t id, const ConversionInput& input);

// The draft bill `bill_id` is about to be deleted: a PO converted into it
// becomes open again with its link cleared, and says so in the audit log.
void reopen_converted_orders(SQLite::Database& db, std::int64_t bill_id);

}  // namespace quilby
