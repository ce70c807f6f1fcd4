/*
 * Keeps the closing date in the single row with id 1. close_books checks the date, reads the old
 * one before overwriting it so that the audit row can carry both, then writes the change and its
 * audit row on the same connection. Open books are stored as an empty date, so reopening runs the
 * same upsert as closing.
 */
#include "ledger/book_close.h"

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"
#include "base/json.h"
#include "base/refusal.h"
#include "base/text.h"
#include "books/audit.h"
#include "books/dates.h"

namespace quilby {

BookClose read_book_close(SQLite::Database& db) {
  SQLite::Statement query(db, "SELECT closed_through, note, updated_at FROM book_close WHERE id = 1");
  if (!query.executeStep()) return {};
  return {column_text(query.getColumn(0)), column_text(query.getColumn(1)), column_text(query.getColumn(2))};
}

std::string close_books(SQLite::Database& db, const std::string& date, const std::string& note) {
  std::string through(trimmed(date));
  if (!through.empty()) {
    const auto canonical = parse_iso_date(through);
    if (!canonical) throw bad_request("Invalid date '" + through + "' — expected YYYY-MM-DD.");
    through = *canonical;
  }
  const std::string before = read_book_close(db).closed_through;

  // The first call inserts row 1 and later calls overwrite it, so the table needs no seeding.
  SQLite::Statement upsert(db,
                           "INSERT INTO book_close (id, closed_through, note, updated_at) "
                           "VALUES (1, ?1, ?2, datetime('now')) ON CONFLICT (id) DO UPDATE SET "
                           "closed_through = ?1, note = ?2, updated_at = datetime('now')");
  upsert.bind(1, through);
  upsert.bind(2, std::string(trimmed(note)));
  upsert.exec();

  const std::string summary = through.empty()
                                  ? "Books reopened (were closed through " + (before.empty() ? "nothing" : before) + ")"
                                  : "Books closed through " + through;
  audit(db, "update", "book_close", 1, summary, Json{{"before", before}, {"after", through}});
  return through;
}

// An exception leaving a noexcept function would end the program, so a failed read gives '', the
// same answer as open books.
std::string closed_through(SQLite::Database& db) noexcept {
  try {
    return read_book_close(db).closed_through;
  } catch (...) {
    return {};
  }
}

}  // namespace quilby
