/*
 * Reads recurring bill templates in two forms: one row as a struct, for the code that edits or
 * generates from it, and the full list as JSON for the screens. The list's totals are summed from
 * the lines on each read.
 */
#include "payables/recurring_bill_records.h"

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"
#include "base/refusal.h"
#include "books/money.h"
#include "documents/document_kinds.h"
#include "documents/shown_lines.h"
#include "payables/bill_records.h"

namespace quilby {

RecurringBill existing_recurring_bill(SQLite::Database& db, std::int64_t id) {
  SQLite::Statement query(db,
                          "SELECT id, vendor_id, name, frequency, next_date, terms, memo, property_tag "
                          "FROM recurring_bills WHERE id = ?");
  query.bind(1, id);
  if (!query.executeStep()) throw not_found("Recurring bill not found.");
  // Filled by position, so the SELECT order must match the field order of RecurringBill; swapping
  // two text columns would still compile.
  return {query.getColumn(0).getInt64(),   column_id(query.getColumn(1)),   column_text(query.getColumn(2)),
          column_text(query.getColumn(3)), column_text(query.getColumn(4)), column_text(query.getColumn(5)),
          column_text(query.getColumn(6)), column_text(query.getColumn(7))};
}

Json list_recurring_bills(SQLite::Database& db) {
  // The left join keeps a template whose vendor has no payee row; its vendor_name is then null.
  SQLite::Statement query(db,
                          "SELECT r.*, p.name AS vendor_name FROM recurring_bills r "
                          "LEFT JOIN payees p ON p.id = r.vendor_id ORDER BY r.active DESC, r.next_date, r.id");
  Json rows = Json::array();
  while (query.executeStep()) {
    Json row = row_json(query);
    const std::vector<ShownLine> lines = shown_lines(db, RECURRING_BILL_LINES, row["id"].get<std::int64_t>());
    Cents total = 0;
    for (const ShownLine& line : lines) total += line.amount;  // each template's sum was bounded when written
    row["lines"] = shown_lines_json(lines, RECURRING_BILL_LINES);
    row["total"] = from_cents(total);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace quilby
