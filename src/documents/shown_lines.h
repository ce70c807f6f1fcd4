#pragma once
// The lines of a stored document as its screens and audit snapshots show
// them: with their account's code and name, read from the kind's own line
// table. Call inside the caller's transaction.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "books/money.h"
#include "documents/document_lines.h"

namespace quilby {

struct ShownLine {
  std::int64_t id = 0;
  std::string description{};
  double qty = 1;  // priced tables only
  Cents rate = 0;  // priced tables only
  Cents amount = 0;
  std::int64_t account_id = 0;
  std::optional<std::string> account_code{};  // none when the account is gone
  std::optional<std::string> account_name{};
  std::string segment{};
};

// In sort_order, then id order.
std::vector<ShownLine> shown_lines(SQLite::Database& db, const LineTable& table, std::int64_t document_id);

// As the detail answers show them: id, description, (qty, rate when the
// table is priced), amount, the table's account column, account_code,
// account_name, segment.
Json shown_lines_json(const std::vector<ShownLine>& lines, const LineTable& table);

}  // namespace quilby
