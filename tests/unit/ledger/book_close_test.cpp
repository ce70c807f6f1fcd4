/*
 * Exercises closing and reopening the books on a fresh in-memory database, checking the stored
 * date and note, the date handed back and the newest audit row. An accepted close_books call
 * writes an audit row even when the date does not change, while a refused one leaves the log
 * empty. An empty closing date stands for open books throughout.
 */
#include <gtest/gtest.h>

#include "journal_fixture.h"
#include "ledger/book_close.h"

namespace quilby {
namespace {

using testing_support::JournalTest;
using testing_support::refusal_of;

class BookCloseTest : public JournalTest {};

TEST_F(BookCloseTest, ClosingAndReopeningAreAudited) {
  EXPECT_EQ(read_book_close(db).closed_through, "");
  EXPECT_EQ(closed_through(db), "");

  // Both arguments are trimmed and the compact date is rewritten, so " 20241231 " comes back and
  // is stored as 2024-12-31.
  EXPECT_EQ(close_books(db, " 20241231 ", "  filed 2024  "), "2024-12-31");
  const BookClose closed = read_book_close(db);
  EXPECT_EQ(closed.closed_through, "2024-12-31");
  EXPECT_EQ(closed.note, "filed 2024");
  EXPECT_FALSE(closed.updated_at.empty());
  EXPECT_EQ(closed_through(db), "2024-12-31");
  EXPECT_EQ(last_audit(), Json({{"action", "update"},
                                {"entity", "book_close"},
                                {"entity_id", 1},
                                {"summary", "Books closed through 2024-12-31"},
                                {"detail", {{"before", ""}, {"after", "2024-12-31"}}}}));

  EXPECT_EQ(close_books(db, "", ""), "");
  EXPECT_EQ(last_audit()["summary"], "Books reopened (were closed through 2024-12-31)");
  EXPECT_EQ(last_audit()["detail"], Json({{"before", "2024-12-31"}, {"after", ""}}));
  // The books are already open here, so the old date is empty and the summary says "nothing" in
  // its place.
  close_books(db, "  ", "");
  EXPECT_EQ(last_audit()["summary"], "Books reopened (were closed through nothing)");
}

TEST_F(BookCloseTest, RefusesADateThatIsNotIso) {
  const auto refused = refusal_of([&] { close_books(db, " 12/31/2024 ", ""); });
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.message, "Invalid date '12/31/2024' — expected YYYY-MM-DD.");
  EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log"), 0);
}

TEST_F(BookCloseTest, MissingRowReadsAsOpen) {
  db.exec("DELETE FROM book_close");
  EXPECT_EQ(closed_through(db), "");
  EXPECT_EQ(close_books(db, "2023-12-31", "x"), "2023-12-31") << "row 1 is inserted again";
  EXPECT_EQ(closed_through(db), "2023-12-31");
  // Without the table the query itself fails, and closed_through has to turn that into "" rather
  // than let the error out.
  db.exec("DROP TABLE book_close");
  EXPECT_EQ(closed_through(db), "") << "an unreadable closing date is none";
}

}  // namespace
}  // namespace quilby
