/*
 * Checks two steps behind the reconcile screen: merging statement lines of one batch into a single
 * offered row, and summing the reconciled lines of an account up to a date. The merge is tested on
 * lines built in memory, with no database. The sum runs on a fresh in-memory database whose
 * entries carry reconciliation numbers or none.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "books/schema.h"
#include "reconcile/statement_lines.h"

namespace quilby {
namespace {

// Builds a line with just the fields the merge tests compare or group by; without a batch argument
// the line stands alone.
StatementLine line(std::int64_t id, Cents debit, Cents credit, std::optional<std::string> batch = std::nullopt) {
  StatementLine l;
  l.line_id = id;
  l.debit = debit;
  l.credit = credit;
  l.batch_id = std::move(batch);
  return l;
}

// A flat copy of what matters in an offered row, so that cases can be written as plain lists and
// compared as a whole.
struct Row {
  std::int64_t first;
  Cents debit;
  Cents credit;
  std::vector<std::int64_t> ids;
  bool operator==(const Row&) const = default;
};

// Lets a failed comparison print readable rows. It sits in the same namespace as the type so that
// GoogleTest can find it.
std::ostream& operator<<(std::ostream& out, const Row& r) {
  out << "{first " << r.first << ", " << r.debit << "/" << r.credit << ", ids";
  for (auto id : r.ids) out << " " << id;
  return out << "}";
}

TEST(OfferedRows, BatchMembersMergeAtTheirFirstLine) {
  struct Case {
    std::string what;
    std::vector<StatementLine> lines;
    std::vector<Row> rows;
  };
  const std::vector<Case> cases = {
      {"single lines stay apart", {line(1, 100, 0), line(2, 0, 50)}, {{1, 100, 0, {1}}, {2, 0, 50, {2}}}},
      {"a batch between others",
       {line(1, 100, 0, "b"), line(2, 0, 5), line(3, 200, 0, "b"), line(4, 300, 0, "b")},
       {{1, 600, 0, {1, 3, 4}}, {2, 0, 5, {2}}}},
      {"two batches keep their own places",
       {line(1, 10, 0, "x"), line(2, 20, 0, "y"), line(3, 0, 4, "x")},
       {{1, 10, 4, {1, 3}}, {2, 20, 0, {2}}}},
      {"nothing offered", {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<Row> rows;
    for (const OfferedRow& r : offered_rows(c.lines)) rows.push_back({r.first.line_id, r.debit, r.credit, r.line_ids});
    EXPECT_EQ(rows, c.rows) << c.what;
  }
}

// The reconciled sum up to a date counts the reconciled lines of entries
// dated on or before it, whichever way it is reached.
TEST(ReconciledSum, CountsReconciledLinesUpToTheDate) {
  SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  configure_connection(db);
  init_db(db);
  const std::int64_t bank = db.execAndGet("SELECT id FROM accounts WHERE code = '1000'").getInt64();
  const std::int64_t other = db.execAndGet("SELECT id FROM accounts WHERE code = '4000'").getInt64();
  // (date, amount on the bank, reconciliation or 0)
  const std::vector<std::tuple<std::string, Cents, int>> entries = {
      {"2024-01-05", 1000, 1}, {"2024-01-20", -300, 1}, {"2024-02-03", 500, 2},
      {"2024-02-10", 70, 0},   {"2024-03-01", 9000, 2}, {"2024-03-02", 11, 0},
  };
  for (const auto& [date, amount, reconciliation] : entries) {
    db.exec("INSERT INTO transactions (date, description) VALUES ('" + date + "', 'x')");
    const std::string id = std::to_string(db.getLastInsertRowid());
    // Zero in the table stands for an unreconciled entry and is stored as NULL.
    const std::string recon = reconciliation ? std::to_string(reconciliation) : "NULL";
    const std::string debit = std::to_string(amount > 0 ? amount : 0);
    const std::string credit = std::to_string(amount < 0 ? -amount : 0);
    db.exec("INSERT INTO transaction_lines (transaction_id, account_id, debit, credit, reconciliation_id) VALUES (" +
            id + ", " + std::to_string(bank) + ", " + debit + ", " + credit + ", " + recon + ")");
    // The mirrored line on the other account carries the same reconciliation number. A sum that
    // ignored the account would therefore cancel to zero instead of passing by chance.
    db.exec("INSERT INTO transaction_lines (transaction_id, account_id, debit, credit, reconciliation_id) VALUES (" +
            id + ", " + std::to_string(other) + ", " + credit + ", " + debit + ", " + recon + ")");
  }
  const std::vector<std::pair<std::string, Cents>> cases = {
      {"2023-12-31", 0}, {"2024-01-05", 1000}, {"2024-01-31", 700}, {"2024-02-29", 1200}, {"2024-12-31", 10200},
  };
  // The date itself counts, so January 5 already gives 1000. By the end of February the sum is
  // 1000 - 300 + 500 = 1200, with the unreconciled 70 left out.
  for (const auto& [date, expected] : cases) EXPECT_EQ(reconciled_sum(db, bank, date), expected) << date;
}

}  // namespace
}  // namespace quilby
