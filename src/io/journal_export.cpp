/*
 * Writes the journal and the active chart of accounts as CSV text. The journal comes in parts:
 * each call of next finds where its run of entries ends, moves the stored position there and
 * appends the lines between the old position and the new. journal_csv joins the same parts into
 * one text. One JournalParts object must serve a whole export, since the position and the header
 * flag live in it.
 */
#include "io/journal_export.h"

#include <utility>
#include <vector>

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"
#include "io/export_csv.h"
#include "ledger/line_segment.h"

namespace quilby {

// Without a start the position is ('', 0). Empty text sorts before any date, so the same
// comparison serves both cases.
JournalParts::JournalParts(std::optional<std::string> start, std::optional<std::string> end)
    : end_(std::move(end)), after_date_(start.value_or("")) {}

bool JournalParts::next(SQLite::Database& db, std::string& out) {
  if (!started_) {
    append_csv_record(out, {"Date", "Description", "Reference", "Segment", "Account Code", "Account Name",
                            "Account Type", "Debit", "Credit", "Memo"});
    started_ = true;
  }
  // Every id is above 0, so the first part begins at the start date itself.
  // The run's last entry is found first, so that entries without lines count too.
  const std::string remaining =
      std::string("(date, id) > (?1, ?2)") + (end_ ? " AND date <= ?3" : "");
  SQLite::Statement last(db, "SELECT date, id FROM transactions WHERE " + remaining +
                                 " ORDER BY date, id LIMIT 1 OFFSET ?4");
  last.bind(1, after_date_);
  last.bind(2, after_id_);
  if (end_) last.bind(3, *end_);
  // Offset 1999 lands on the 2000th remaining entry, so 4500 entries go out as 2000, 2000 and 500.
  // With exactly 2000 left, one more part follows that adds no lines.
  last.bind(4, ENTRIES_PER_PART - 1);
  const bool more = last.executeStep();
  // CROSS JOIN keeps the entries, found by the date index, as the outer loop.
  SQLite::Statement query(db,
                          "SELECT t.date, t.description, t.reference, " + LINE_SEGMENT_SQL +
                              ", a.code, a.name, a.type, l.debit, l.credit, l.memo FROM transactions t "
                          "CROSS JOIN transaction_lines l ON l.transaction_id = t.id "
                          "JOIN accounts a ON a.id = l.account_id WHERE (t.date, t.id) > (?1, ?2)" +
                              std::string(end_ ? " AND t.date <= ?3" : "") +
                              (more ? " AND (t.date, t.id) <= (?5, ?6)" : "") + " ORDER BY t.date, t.id, l.id");
  query.bind(1, after_date_);
  query.bind(2, after_id_);
  // Bound only when the SQL has a ?3: with neither an end nor a further part the highest parameter
  // is ?2, and binding past it throws.
  if (end_) query.bind(3, *end_);
  if (more) {
    // The old position is already bound to ?1 and ?2, and bind copied its text, so it can be
    // overwritten here.
    after_date_ = last.getColumn(0).getString();
    after_id_ = last.getColumn(1).getInt64();
    query.bind(5, after_date_);
    query.bind(6, after_id_);
  }
  std::vector<std::string> cells(10);
  while (query.executeStep()) {
    for (int c : {0, 1, 2, 3, 4, 5, 6, 9}) cells[c] = csv_safe(column_text(query.getColumn(c)));
    cells[7] = csv_money(query.getColumn(7).getInt64());
    cells[8] = csv_money(query.getColumn(8).getInt64());
    append_csv_record(out, cells);
  }
  // The last lines are already in `out` when this is false, so a caller must still use the text of
  // that call.
  return more;
}

std::string journal_csv(SQLite::Database& db, const std::optional<std::string>& start,
                        const std::optional<std::string>& end) {
  JournalParts parts(start, end);
  std::string out;
  while (parts.next(db, out)) {
  }
  return out;
}

std::string chart_csv(SQLite::Database& db) {
  // The cast makes codes stored as numbers sort among the text ones, so 1000 comes before 200.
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
