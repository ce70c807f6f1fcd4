/*
 * Copies an entry and its lines into one JSON value, using column_json for the columns so that
 * each is converted the same way. The entry is read first, and without it the lines are not
 * queried.
 */
#include "ledger/entry_snapshot.h"

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"

namespace quilby {

Json txn_snapshot(SQLite::Database& db, std::int64_t transaction_id) {
  // Selecting every column means one added to the table later enters new snapshots by itself; the
  // lines name their columns, so a new one there must be added by hand.
  SQLite::Statement entry(db, "SELECT * FROM transactions WHERE id = ?");
  entry.bind(1, transaction_id);
  if (!entry.executeStep()) return nullptr;
  Json row = Json::object();
  for (int i = 0; i < entry.getColumnCount(); ++i) row[entry.getColumnName(i)] = column_json(entry.getColumn(i));

  SQLite::Statement lines(db,
                          "SELECT account_id, debit, credit, memo, cleared, segment FROM transaction_lines "
                          "WHERE transaction_id = ? ORDER BY id");
  lines.bind(1, transaction_id);
  Json list = Json::array();
  while (lines.executeStep()) {
    list.push_back({{"account_id", column_json(lines.getColumn(0))},
                    {"debit", column_json(lines.getColumn(1))},
                    {"credit", column_json(lines.getColumn(2))},
                    {"memo", column_json(lines.getColumn(3))},
                    {"cleared", column_json(lines.getColumn(4))}});
    // Only a line tagged apart from its entry says so, as older snapshots never did.
    if (!lines.getColumn(5).isNull()) list.back()["segment"] = lines.getColumn(5).getString();
  }
  return {{"transaction", row}, {"lines", list}};
}

}  // namespace quilby
