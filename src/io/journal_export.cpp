#include "io/journal_export.h"

#include <SQLiteCpp/Statement.h>

#include "io/export_csv.h"
#include "ledger/value_text.h"

namespace quilby {

std::string journal_csv(SQLite::Database& db, const std::optional<std::string>& start,
                        const std::optional<std::string>& end) {
  // Only the bounds given are written into the query, so that SQLite walks the
  // date index; CROSS JOIN keeps the entries as the outer loop, in date order.
  SQLite::Statement query(db,
                          std::string("SELECT t.date, t.description, t.reference, t.property_tag, a.code, a.name, "
                                      "a.type, l.debit, l.credit, l.memo FROM transactions t "
                                      "CROSS JOIN transaction_lines l ON l.transaction_id = t.id "
                                      "JOIN accounts a ON a.id = l.account_id WHERE 1") +
                              (start ? " AND t.date >= ?1" : "") + (end ? " AND t.date <= ?2" : "") +
                              " ORDER BY t.date, t.id, l.id");
  if (start) query.bind(1, *start);
  if (end) query.bind(2, *end);
  std::string out;
  append_csv_record(out, {"Date", "Description", "Reference", "Segment", "Account Code", "Account Name",
                          "Account Type", "Debit", "Credit", "Memo"});
  std::vector<std::string> cells(10);
  while (query.executeStep()) {
    for (int c : {0, 1, 2, 3, 4, 5, 6, 9}) cells[c] = csv_safe(column_text(query.getColumn(c)));
    cells[7] = csv_money(query.getColumn(7).getInt64());
    cells[8] = csv_money(query.getColumn(8).getInt64());
    append_csv_record(out, cells);
  }
  return out;
}

std::string chart_csv(SQLite::Database& db) {
  SQLite::Statement query(db,
                          "SELECT code, name, type, description FROM accounts WHERE is_active = 1 "
                          "ORDER BY CAST(code AS TEXT)");
  std::string out;
  append_csv_record(out, {"Code", "Name", "Type", "Description"});
  std::vector<std::string> cells(4);
  while (query.executeStep()) {
    for (int c = 0; c < 4; ++c) cells[c] = csv_safe(column_text(query.getColumn(c)));
    append_csv_record(out, cells);
  }
  return out;
}

}  // namespace quilby
