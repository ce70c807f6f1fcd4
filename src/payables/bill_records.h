#pragma once
// A bill as stored: its row, read by the document layer with the bill's own
// names, its payments and applied credits, the one balance formula of
// payables and the reference that names a bill in postings and messages.
// Call inside the caller's transaction.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "books/money.h"
#include "documents/document_kinds.h"
#include "documents/document_payments.h"
#include "documents/document_record.h"
#include "documents/shown_lines.h"

namespace quilby {

struct Bill : DocumentRecord {
  std::optional<std::int64_t> vendor_id{};
  std::string bill_number{};
  std::string bill_date{};
};

struct AppliedCredit {
  std::int64_t id = 0;
  std::int64_t credit_id = 0;
  std::string credit_number{};  // "VC#" and the credit's id when it has none
  Cents amount = 0;
  std::string applied_date{};
};

// 404 "Bill not found." when there is none.
Bill existing_bill(SQLite::Database& db, std::int64_t id);

// In paid_date, then id order.
std::vector<DocumentPayment> bill_payments(SQLite::Database& db, std::int64_t bill_id);
// In applied_date, then id order.
std::vector<AppliedCredit> applied_credits(SQLite::Database& db, std::int64_t bill_id);

// total - paid - credited, 0 for a void bill; what every list, guard and snapshot shows.
Cents bill_balance(const Bill& bill);

// The bill number, or "BILL#" and the id when it has none.
std::string bill_reference(const Bill& bill);

// The vendor's name; none when the bill has no vendor or it is gone.
std::optional<std::string> vendor_name(SQLite::Database& db, const Bill& bill);

}  // namespace quilby
