/*
 * Reads a document's stored lines with one query shaped by its LineTable, then turns them into
 * JSON rows. Both steps must be given the same table: its priced flag decides whether quantity and
 * rate are read and whether they are put out, and its account column is both the column selected
 * and the JSON key.
 */
#include "documents/shown_lines.h"

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"

namespace quilby {

namespace {

// Without a value this gives JSON null, so the key stays in the row.
Json optional_json(const std::optional<std::string>& value) { return value ? Json(*value) : Json(); }

}  // namespace

// An unpriced table selects the constants 1.0 and 0 in place of quantity and rate, so the later
// columns keep their positions. The LEFT JOIN keeps a line whose account row no longer exists.
std::vector<ShownLine> shown_lines(SQLite::Database& db, const LineTable& table, std::int64_t document_id) {
  // Names come from the fixed line tables only; the id is bound.
  SQLite::Statement query(db, std::string("SELECT l.id, l.description, ") +
                                  (table.priced ? "l.qty, l.rate_cents" : "1.0, 0") + ", l.amount_cents, l." +
                                  table.account_column + ", a.code, a.name, l.segment FROM " + table.table +
                                  " l LEFT JOIN accounts a ON a.id = l." + table.account_column + " WHERE l." +
                                  table.owner_column + " = ? ORDER BY l.sort_order, l.id");
  query.bind(1, document_id);
  std::vector<ShownLine> lines;
  while (query.executeStep()) {
    // Filled by position: the SELECT's column order must stay that of ShownLine's members.
    lines.push_back({query.getColumn(0).getInt64(), column_text(query.getColumn(1)), query.getColumn(2).getDouble(),
                     query.getColumn(3).getInt64(), query.getColumn(4).getInt64(), query.getColumn(5).getInt64(),
                     column_optional_text(query.getColumn(6)), column_optional_text(query.getColumn(7)),
                     column_text(query.getColumn(8))});
  }
  return lines;
}

Json shown_lines_json(const std::vector<ShownLine>& lines, const LineTable& table) {
  Json rows = Json::array();
  for (const ShownLine& line : lines) {
    Json row = {{"id", line.id}, {"description", line.description}};
    if (table.priced) {
      row["qty"] = line.qty;
      row["rate"] = from_cents(line.rate);
    }
    row["amount"] = from_cents(line.amount);
    row[table.account_column] = line.account_id;
    row["account_code"] = optional_json(line.account_code);
    row["account_name"] = optional_json(line.account_name);
    row["segment"] = line.segment;
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace quilby
