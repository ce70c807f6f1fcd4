// The rules that invoices share with the other ledger documents: line
// pricing in exact cents, the quantity of a line body, the number series and
// the control account a posting resolves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "base/refusal.h"
#include "books/schema.h"
#include "documents/control_accounts.h"
#include "documents/document_lines.h"
#include "documents/document_numbers.h"
#include "documents/document_status.h"

namespace quilby {
namespace {

// The product is taken exactly on the quantity's shortest decimal text and rounded once at the
// end. So 1.005 × 100 is 100.5 and gives 101, where a product in doubles would fall just under the
// half and give 100. One third of 3000 is 999.99…, which the same rounding brings to 1000.
TEST(LineAmount, QuantityTimesRateRoundsOnceHalfUp) {
  struct Case {
    double qty;
    Cents rate;
    // Empty when the quantity is not finite or the product is too large to post. The case of 1e7 ×
    // 1'000'000'000'000 makes 1e19, more than a signed 64-bit integer holds, so the limit has to
    // be applied without overflowing first.
    std::optional<Cents> amount;
  };
  const std::vector<Case> cases = {
      {3, 3333, 9999},
      {1.5, 1, 2},
      {2.5, 3, 8},
      {1.0 / 3, 3000, 1000},
      {0.1, 10, 1},           // the binary 0.1 is read as its shortest text, 0.1
      {0.29, 100, 29},        // 0.29 × 100 in doubles is 28.999...
      {1.005, 100, 101},      // an exact half rounds up
      {0.5, 1, 1},
      {0.4, 1, 0},
      {1e-30, 100, 0},
      {0, 12345, 0},
      {1e6, 99'999'999, 99'999'999'000'000},
      {1e6, 100'000'000, std::nullopt},  // one cent beyond what a posting accepts
      {1e20, 100, std::nullopt},
      {1e7, 1'000'000'000'000, std::nullopt},
      {std::numeric_limits<double>::infinity(), 1, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(line_amount_cents(c.qty, c.rate), c.amount) << c.qty << " x " << c.rate;
  }
}

// An absent key, a numeric zero and a blank text all fall back to a quantity of 1, while the text
// "0" is kept as a real zero. A JSON null is not the same as an absent key: it is refused like any
// other value that is neither number nor text.
TEST(LineQuantity, ReadsNumbersAndTextsAndRefusesTheRest) {
  struct Case {
    std::optional<Json> value;  // nullopt: the key is absent
    // Compared only when the call returns; in the refused cases it is a filler.
    double qty;
    std::string error;
  };
  const std::vector<Case> cases = {
      {std::nullopt, 1, ""},
      {Json(0), 1, ""},
      {Json(0.0), 1, ""},
      {Json("0"), 0, ""},
      {Json(""), 1, ""},
      {Json("  "), 1, ""},
      {Json(" 2.5 "), 2.5, ""},
      {Json("+2"), 2, ""},
      {Json("1e2"), 100, ""},
      {Json(3), 3, ""},
      {Json(true), 0, "Line 2 quantity must be a number."},
      {Json(nullptr), 0, "Line 2 quantity must be a number."},
      {Json::array(), 0, "Line 2 quantity must be a number."},
      {Json::object(), 0, "Line 2 quantity must be a number."},
      {Json("two"), 0, "Line 2 has an invalid quantity 'two'."},
      {Json("1,5"), 0, "Line 2 has an invalid quantity '1,5'."},
      {Json("inf"), 0, "Line 2 has an invalid quantity 'inf'."},
      {Json("1e999"), 0, "Line 2 has an invalid quantity '1e999'."},
      {Json("-1"), 0, "Line 2 quantity must not be negative."},
      {Json(-0.5), 0, "Line 2 quantity must not be negative."},
  };
  for (const Case& c : cases) {
    const std::string shown = c.value ? c.value->dump() : "absent";
    try {
      // A null pointer stands for the absent key, and the 2 is the line number that the messages
      // quote.
      const double qty = line_quantity(c.value ? &*c.value : nullptr, 2);
      // Reached only when nothing was thrown, so a case that expects a refusal fails here by its
      // non-empty error.
      EXPECT_EQ(c.error, "") << shown;
      EXPECT_EQ(qty, c.qty) << shown;
    } catch (const Refusal& refusal) {
      EXPECT_EQ(refusal.status(), 400) << shown;
      EXPECT_EQ(refusal.what(), c.error) << shown;
    }
  }
}

// The label form is worded to sit inside a sentence ("a draft", "void"), the display form stands
// alone with a capital. Overdue needs three things at once: status open, an amount other than
// zero, and a due date strictly before the last argument. The cases after the first overdue one
// each break at least one of them.
TEST(DocumentStatus, WordsAndOverdue) {
  EXPECT_EQ(status_label("draft"), "a draft");
  EXPECT_EQ(status_label("open"), "Open");
  EXPECT_EQ(status_label("void"), "void");
  EXPECT_EQ(status_display("paid"), "Paid");
  EXPECT_EQ(status_display("void"), "Void");
  EXPECT_EQ(derived_status("open", 100, "2026-03-01", "2026-03-02"), "overdue");
  EXPECT_EQ(derived_status("open", 100, "2026-03-02", "2026-03-02"), "open") << "due today is not overdue";
  EXPECT_EQ(derived_status("open", 0, "2026-01-01", "2026-03-02"), "open");
  EXPECT_EQ(derived_status("paid", 0, "2026-01-01", "2026-03-02"), "paid");
  EXPECT_EQ(derived_status("draft", 100, "2026-01-01", "2026-03-02"), "draft");
}

// GoogleTest builds a new fixture for each test, and the database lives in memory with it, so no
// rows carry over from one test to the next. Within a test they do stay.
class DocumentBooksTest : public ::testing::Test {
 protected:
  DocumentBooksTest() : db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE) {
    configure_connection(db);
    init_db(db);
  }

  // Only the number matters to the series, so both dates are fixed and the remaining columns are
  // left to the schema.
  void add_invoice(const std::string& number) {
    SQLite::Statement insert(db,
                             "INSERT INTO invoices (invoice_number, invoice_date, due_date) "
                             "VALUES (?, '2026-01-01', '2026-01-01')");
    insert.bind(1, number);
    insert.exec();
  }

  // A placeholder cannot stand for a column name, so the column is joined into the SQL and must be
  // a fixed name from the test. The id must exist: the step's result is not checked, and reading a
  // column without a row throws.
  std::string account_field(std::int64_t id, const std::string& column) {
    SQLite::Statement query(db, "SELECT " + column + " FROM accounts WHERE id = ?");
    query.bind(1, id);
    query.executeStep();
    return query.getColumn(0).getString();
  }

  SQLite::Database db;
};

// Table, number column and prefix, in that order.
constexpr NumberSeries INVOICES{"invoices", "invoice_number", "INV"};

// The next number is one above the highest in the series, and at least 1001. The prefix matches in
// any case and a space may replace the dash, so "Inv 1500" beats INV-1200 and leads to INV-1501;
// gaps below are not filled. Numbers compare by value, not as text, which is why INV-9999 is
// followed by INV-10000. "INVOICE" starts with the prefix but has no digits, so it does not count.
TEST_F(DocumentBooksTest, NextNumberFollowsTheSeriesOnly) {
  struct Case {
    std::vector<std::string> numbers;
    std::string next;
  };
  const std::vector<Case> cases = {
      {{}, "INV-1001"},
      {{"INV-0042"}, "INV-1001"},
      {{"inv-2005"}, "INV-2006"},
      {{"INV-9999"}, "INV-10000"},
      {{"2026-004", "ACME-7", "INVOICE"}, "INV-1001"},
      {{"INV-1001", "Inv 1500", "INV-1200"}, "INV-1501"},
      {{"INV-99999999999999999999999"}, "INV-1001"},  // beyond the series, left out
  };
  for (const Case& c : cases) {
    // The cases share one database, so rows of the previous case would raise the next number.
    db.exec("DELETE FROM invoices");
    for (const std::string& number : c.numbers) add_invoice(number);
    EXPECT_EQ(next_document_number(db, INVOICES), c.next) << ::testing::PrintToString(c.numbers);
  }
  add_invoice("INV-5");
  EXPECT_TRUE(document_number_used(db, INVOICES, "INV-5"));
  EXPECT_FALSE(document_number_used(db, INVOICES, "inv-5")) << "numbers compare exactly";
  const std::int64_t own = db.execAndGet("SELECT id FROM invoices WHERE invoice_number = 'INV-5'").getInt64();
  // Passing a row's own id leaves that row out of the search, so saving an invoice with its number
  // unchanged is not a duplicate.
  EXPECT_FALSE(document_number_used(db, INVOICES, "INV-5", own)) << "an invoice keeps its own number";
}

// The steps build on each other and must keep their order: each update takes away one more way to
// find the same account, until a new one has to be created.
TEST_F(DocumentBooksTest, ControlAccountByNameThenCodeThenCreated) {
  const std::int64_t standard = control_account_id(db, RECEIVABLES_CONTROL);
  EXPECT_EQ(account_field(standard, "code"), "1100");

  db.exec("UPDATE accounts SET name = 'Trade receivables' WHERE id = " + std::to_string(standard));
  EXPECT_EQ(control_account_id(db, RECEIVABLES_CONTROL), standard) << "found again by its new name";

  // This name no longer resembles receivables, so only the code 1100 is left to find the account
  // by.
  db.exec("UPDATE accounts SET name = 'Customer money', is_active = 0 WHERE id = " + std::to_string(standard));
  EXPECT_EQ(control_account_id(db, RECEIVABLES_CONTROL), standard) << "the conventional code, active or not";

  // As a liability the account no longer qualifies, yet it still occupies 1100. With 1101 taken by
  // the next insert, the created account lands on 1102.
  db.exec("UPDATE accounts SET type = 'liability' WHERE id = " + std::to_string(standard));
  db.exec("INSERT INTO accounts (code, name, type) VALUES ('1101', 'Petty cash', 'asset')");
  const std::int64_t created = control_account_id(db, RECEIVABLES_CONTROL);
  EXPECT_EQ(account_field(created, "name"), "Accounts Receivable");
  EXPECT_EQ(account_field(created, "type"), "asset");
  EXPECT_EQ(account_field(created, "code"), "1102") << "the first free code after 1100";
  EXPECT_EQ(account_field(created, "description"),
            "Amounts owed to you by customers (created automatically for invoicing)");
  // Its code is not the conventional one, so the name alone has to find it; otherwise every
  // posting would create another account.
  EXPECT_EQ(control_account_id(db, RECEIVABLES_CONTROL), created) << "and found by name from then on";
}

}  // namespace
}  // namespace quilby
