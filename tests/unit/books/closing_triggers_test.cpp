/*
 * Tests the database triggers that refuse changes to entries dated on or before the closing date.
 * closed_company builds one entry on each side of that date, and attempt runs a single write,
 * reports the outcome as text and undoes it. The writes are plain SQL, so the guard is checked in
 * the database itself and not in the code above it.
 */
#include <gtest/gtest.h>

#include "books_fixture.h"

namespace quilby {
namespace {

constexpr char kClosed[] = "CLOSED_BOOKS: the books are closed through this date";

// Entry 1 is dated inside the closed period, entry 2 outside; each has two lines.
SQLite::Database closed_company(const std::string& closed_through) {
  auto db = testing::new_company();
  db.exec("INSERT INTO transactions (date, description) VALUES ('2024-06-30', 'inside'), "
          "('2025-01-01', 'outside')");
  db.exec("INSERT INTO transaction_lines (transaction_id, account_id, debit, credit) VALUES "
          "(1, 1, 500, 0), (1, 23, 0, 500), (2, 1, 700, 0), (2, 23, 0, 700)");
  // Closing comes last, because with the date already set the triggers would refuse entry 1 and
  // its lines.
  SQLite::Statement close(db, "UPDATE book_close SET closed_through = ? WHERE id = 1");
  close.bind(1, closed_through);
  close.exec();
  return db;
}

struct WriteCase {
  const char* write;
  bool refused;
};

// Runs the write in a transaction that is then rolled back, so cases share one
// database. Gives the error text, "" when rows changed, "no change" otherwise.
std::string attempt(SQLite::Database& db, const std::string& sql) {
  SQLite::Transaction undone(db);
  try {
    // exec returns the number of changed rows, so a case whose WHERE matches nothing gives "no
    // change" and cannot pass for an accepted write.
    return db.exec(sql) > 0 ? "" : "no change";
  } catch (const SQLite::Exception& error) {
    return error.what();
  }
}

TEST(ClosingDate, GuardsEntriesOnOrBeforeIt) {
  // Both the old and the new date count: entry 2 may not move into June 2024, nor entry 1 out to
  // 2025. The closing day itself is closed, and the day after it is open. A line goes by the date
  // of its entry. The columns batch_id, import_fp, cleared and reconciliation_id stay writable, so
  // a closed entry can still be cleared and reconciled, while changes to its amounts, account or
  // texts are refused.
  const WriteCase cases[] = {
      {"INSERT INTO transactions (date, description) VALUES ('2024-12-31', 'x')", true},
      {"INSERT INTO transactions (date, description) VALUES ('2025-01-01', 'x')", false},
      {"UPDATE transactions SET date = '2024-06-30' WHERE id = 2", true},
      {"UPDATE transactions SET date = '2025-02-01' WHERE id = 1", true},
      {"UPDATE transactions SET date = '2025-02-01' WHERE id = 2", false},
      {"UPDATE transactions SET description = 'y' WHERE id = 1", true},
      {"UPDATE transactions SET reference = 'y' WHERE id = 1", true},
      {"UPDATE transactions SET notes = 'y' WHERE id = 1", true},
      {"UPDATE transactions SET property_tag = 'Elm' WHERE id = 1", true},
      {"UPDATE transactions SET description = 'y', property_tag = 'Elm' WHERE id = 2", false},
      {"UPDATE transactions SET batch_id = 'b1' WHERE id = 1", false},
      {"UPDATE transactions SET import_fp = 'fp' WHERE id = 1", false},
      {"DELETE FROM transactions WHERE id = 1", true},
      {"DELETE FROM transactions WHERE id = 2", false},
      {"INSERT INTO transaction_lines (transaction_id, account_id, debit) VALUES (1, 1, 5)", true},
      {"INSERT INTO transaction_lines (transaction_id, account_id, debit) VALUES (2, 1, 5)", false},
      {"UPDATE transaction_lines SET debit = 600 WHERE id = 1", true},
      {"UPDATE transaction_lines SET credit = 600 WHERE id = 2", true},
      {"UPDATE transaction_lines SET account_id = 2 WHERE id = 1", true},
      {"UPDATE transaction_lines SET memo = 'm' WHERE id = 1", true},
      {"UPDATE transaction_lines SET debit = 800, memo = 'm' WHERE id = 3", false},
      {"UPDATE transaction_lines SET cleared = 1 WHERE id = 1", false},
      {"UPDATE transaction_lines SET reconciliation_id = 9 WHERE id = 1", false},
      {"UPDATE transaction_lines SET cleared = 0, reconciliation_id = NULL WHERE id = 1", false},
      {"DELETE FROM transaction_lines WHERE id = 1", true},
      {"DELETE FROM transaction_lines WHERE id = 3", false},
  };
  auto db = closed_company("2024-12-31");
  for (const auto& c : cases) {
    EXPECT_EQ(attempt(db, c.write), c.refused ? kClosed : "") << c.write;
  }
}

TEST(ClosingDate, OpenBooksBlockNothing) {
  const char* writes[] = {
      "INSERT INTO transactions (date, description) VALUES ('1999-01-01', 'x')",
      "UPDATE transactions SET date = '2000-01-01', description = 'y' WHERE id = 1",
      "UPDATE transaction_lines SET debit = 1, memo = 'm' WHERE id = 1",
      "INSERT INTO transaction_lines (transaction_id, account_id, debit) VALUES (1, 1, 5)",
      "DELETE FROM transaction_lines WHERE id = 2",
      "DELETE FROM transactions WHERE id = 1",
  };
  auto open = closed_company("");
  for (const char* write : writes) EXPECT_EQ(attempt(open, write), "") << write;

  auto no_row = closed_company("2024-12-31");
  // A missing row has to count as open books, just as an empty date does, even though a closing
  // date was set a moment ago.
  no_row.exec("DELETE FROM book_close");
  for (const char* write : writes) EXPECT_EQ(attempt(no_row, write), "") << write << " (no row)";
}

TEST(ClosingDate, RefusedWriteLeavesTheEntryWhole) {
  auto db = closed_company("2024-12-31");
  // One statement covers both entries. Entry 2 alone could be deleted, but the refusal of entry 1
  // fails the statement as a whole.
  EXPECT_EQ(attempt(db, "DELETE FROM transactions"), kClosed);
  EXPECT_EQ(db.execAndGet("SELECT count(*) || '/' || (SELECT count(*) FROM transaction_lines) "
                          "FROM transactions").getString(),
            "2/4");
}

}  // namespace
}  // namespace quilby
