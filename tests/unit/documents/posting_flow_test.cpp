// The one posting workflow on every kind that posts: the entry's wording when
// the party is gone, the lines grouped by account and line Segment, and the
// reversing entry that undoes the posting line by line.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "base/refusal.h"
#include "book_rows.h"
#include "books/schema.h"
#include "documents/posting_flow.h"

namespace quilby {
namespace {

using Line = std::tuple<std::int64_t, Cents, Cents, std::string>;  // account, debit, credit, Segment

// The two expense accounts are the other side of every posting here. Any account besides them in
// an entry is therefore the control account.
class PostingFlowTest : public ::testing::Test {
 protected:
  PostingFlowTest() : db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE) {
    configure_connection(db);
    init_db(db);
    first = test::insert_account(db, "6901", "First", "expense");
    second = test::insert_account(db, "6902", "Second", "expense");
  }

  // A draft of `kind` for Oak without a party: 10.00 on `first` for Maple,
  // 2.00 on `second`, 3.00 on `first` again for no Segment of its own.
  std::int64_t add_draft(const DocumentKind& kind) {
    // Only kinds with terms have a due date column. The same flag adds its value below, so the
    // column list and the values stay in step.
    const std::string due = kind.has_terms ? ", due_date" : "";
    // The total of 1500 has to equal the sum of the three lines, 1000 + 200 + 300.
    db.exec(std::string("INSERT INTO ") + kind.table + " (" + kind.number_column + ", " + kind.date_column + due +
            ", status, total_cents, property_tag) VALUES ('N-1', '2026-03-01'" +
            (kind.has_terms ? ", '2026-03-31'" : "") + ", 'draft', 1500, 'Oak')");
    // Read before the lines go in, because each insert replaces the last row id.
    const std::int64_t id = db.getLastInsertRowid();
    int order = 0;
    for (const auto& [account, cents, segment] :
         {std::tuple{first, 1000, "Maple"}, std::tuple{second, 200, ""}, std::tuple{first, 300, ""}}) {
      // NULLIF stores an empty segment as NULL, which is how a line without one of its own is
      // kept.
      SQLite::Statement line(db, std::string("INSERT INTO ") + kind.lines->table + " (" + kind.lines->owner_column +
                                     ", description, amount_cents, " + kind.lines->account_column +
                                     ", segment, sort_order) VALUES (?, 'Work', ?, ?, NULLIF(?, ''), ?)");
      line.bind(1, id);
      line.bind(2, cents);
      line.bind(3, account);
      line.bind(4, segment);
      line.bind(5, order++);
      line.exec();
    }
    return id;
  }

  // Ordering by id gives the lines in the order they were written, and COALESCE turns a missing
  // segment into "" so that it compares as plain text.
  std::vector<Line> lines_of(std::int64_t txn_id) {
    SQLite::Statement query(db,
                            "SELECT account_id, debit, credit, COALESCE(segment, '') FROM transaction_lines "
                            "WHERE transaction_id = ? ORDER BY id");
    query.bind(1, txn_id);
    std::vector<Line> lines;
    while (query.executeStep()) {
      lines.emplace_back(query.getColumn(0).getInt64(), query.getColumn(1).getInt64(), query.getColumn(2).getInt64(),
                         query.getColumn(3).getString());
    }
    return lines;
  }

  std::string description_of(std::int64_t txn_id) {
    SQLite::Statement query(db, "SELECT description FROM transactions WHERE id = ?");
    query.bind(1, txn_id);
    return query.executeStep() ? query.getColumn(0).getString() : "";
  }

  SQLite::Database db;
  std::int64_t first = 0;
  std::int64_t second = 0;
};

// One database serves all three kinds. They can share the number N-1 because each kind keeps its
// documents in its own table.
TEST_F(PostingFlowTest, EveryKindPostsItsLinesAndItsVoidUndoesThemLineByLine) {
  const struct {
    const DocumentKind& kind;
    std::string description;
  } cases[] = {
      {INVOICE_KIND, "Invoice N-1 — Customer"},
      {BILL_KIND, "Bill N-1 — Vendor"},
      {VENDOR_CREDIT_KIND, "Vendor credit N-1 — Vendor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind.label);
    const PostingFlow& flow = posting_flow(c.kind);
    const std::int64_t id = add_draft(c.kind);
    // No party name is given, so the description has to fall back to the general word for the
    // kind, such as "Customer".
    PostingDocument document{
        {.id = id, .status = "draft", .property_tag = "Oak", .total = 1500}, {}, "2026-03-01", "N-1"};
    const std::int64_t posted = post_document(db, flow, document);
    EXPECT_EQ(description_of(posted), c.description);

    const std::vector<Line> lines = lines_of(posted);
    // Three lines for the accounts of the document and one for the control account. The two lines
    // on the first account stay apart because their segments differ.
    ASSERT_EQ(lines.size(), 4u);
    std::map<std::pair<std::int64_t, std::string>, Cents> net;  // debit - credit of both entries
    std::vector<Line> other_side;
    for (const auto& [account, debit, credit, segment] : lines) {
      net[{account, segment}] += debit - credit;
      // One of debit and credit is zero, so their sum is the amount whichever side the kind posts
      // to. The expected list also shows that the document's "Oak" is not copied to lines without
      // a segment.
      if (account == first || account == second) other_side.emplace_back(account, debit + credit, 0, segment);
    }
    EXPECT_EQ(other_side, (std::vector<Line>{{first, 1000, 0, "Maple"}, {second, 200, 0, ""}, {first, 300, 0, ""}}));

    // The void goes by the record it is handed, not by the stored row, so the record gets the
    // posted state and the entry's id here.
    document.record.status = "open";
    document.record.txn_id = posted;
    const std::int64_t voided = void_document(db, flow, document, "2026-04-01");
    // The party is cut off at the dash: "Invoice N-1 — Customer" is voided as "VOID — Invoice
    // N-1".
    EXPECT_EQ(description_of(voided), "VOID — " + c.description.substr(0, c.description.find(" — ")));
    const std::vector<Line> reversing = lines_of(voided);
    ASSERT_EQ(reversing.size(), 4u);
    // The reversing entry opens with the control account for every kind, even where the posting
    // wrote that line last.
    EXPECT_EQ(std::get<0>(reversing.front()), std::get<0>(flow.posting.control_first ? lines.front() : lines.back()));
    for (const auto& [account, debit, credit, segment] : reversing) net[{account, segment}] += debit - credit;
    // Each pair of account and segment must come back to zero by itself. A reversal that lumped
    // the first account's 1000 and 300 together would balance overall and still fail here.
    for (const auto& [key, cents] : net) EXPECT_EQ(cents, 0) << key.first << " " << key.second;
  }
}

// The shared checks run first and the caller's own check last, so a user is told to undo something
// else only when the void could otherwise go ahead.
TEST_F(PostingFlowTest, AVoidRefusesWhatTheKindRefusesOnlyAfterTheSharedRefusals) {
  const PostingFlow& flow = posting_flow(BILL_KIND);
  const std::int64_t id = add_draft(BILL_KIND);
  PostingDocument document{{.id = id, .status = "draft", .total = 1500}, {}, "2026-03-01", "N-1"};
  // Counts the calls of the caller's check, which the sentences alone would not reveal.
  int asked = 0;
  const auto refuse = [&] {
    ++asked;
    throw conflict("Undo it first.");
  };
  // A single cent paid is enough to block the void. The last row passes the shared checks and is
  // the only one to reach the callback.
  for (const auto& [status, paid, sentence] :
       {std::tuple{"void", 0, "This bill is already void."},
        std::tuple{"draft", 0, "A draft bill has not been posted — delete it instead of voiding it."},
        std::tuple{"open", 1, "This bill has payments recorded against it. Remove the payments first, then void it."},
        std::tuple{"open", 0, "Undo it first."}}) {
    document.record.status = status;
    document.record.paid = paid;
    try {
      void_document(db, flow, document, "2026-04-01", refuse);
      ADD_FAILURE() << status;
    } catch (const Refusal& refusal) {
      EXPECT_EQ(refusal.status(), 409);
      EXPECT_EQ(std::string(refusal.what()), sentence);
    }
  }
  EXPECT_EQ(asked, 1);
  // A refused void leaves no entry behind.
  EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM transactions").getInt64(), 0);
}

}  // namespace
}  // namespace quilby
