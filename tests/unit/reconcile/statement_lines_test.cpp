/*
 * Checks how statement lines are grouped into the rows offered for reconciling. Lines sharing a
 * batch id become one row with summed amounts, placed where the batch first appears, and other
 * lines pass through unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reconcile/statement_lines.h"

namespace quilby {
namespace {

// Without a batch id the line stands alone.
StatementLine line(std::int64_t id, Cents debit, Cents credit, std::optional<std::string> batch = std::nullopt) {
  StatementLine l;
  l.line_id = id;
  l.debit = debit;
  l.credit = credit;
  l.batch_id = std::move(batch);
  return l;
}

// Holds the parts of an offered row under test, reducing its first line to the id.
struct Row {
  std::int64_t first;
  Cents debit;
  Cents credit;
  std::vector<std::int64_t> ids;
  bool operator==(const Row&) const = default;
};

// Lets GoogleTest print readable rows when a comparison fails.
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

}  // namespace
}  // namespace quilby
