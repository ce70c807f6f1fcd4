#pragma once
// An invoice as stored: its row and lines, read by the document layer with
// the invoice's own names, its balance and its customer. Call inside the
// caller's transaction.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "books/money.h"
#include "documents/document_kinds.h"
#include "documents/document_record.h"
#include "documents/shown_lines.h"

namespace quilby {

struct Invoice : DocumentRecord {
  std::optional<std::int64_t> customer_id{};
  std::string invoice_number{};
  std::string invoice_date{};
};

// 404 "Invoice not found." when there is none.
Invoice existing_invoice(SQLite::Database& db, std::int64_t id);

// In sort_order, then id order.
std::vector<ShownLine> invoice_lines(SQLite::Database& db, std::int64_t invoice_id);

// total - paid, and 0 for a void invoice (document_balance).
Cents invoice_balance(const Invoice& invoice);

// The customer's name; none when the invoice has no customer or it is gone.
std::optional<std::string> customer_name(SQLite::Database& db, const Invoice& invoice);

}  // namespace quilby
