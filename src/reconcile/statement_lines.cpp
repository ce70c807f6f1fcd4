/*
 * Reads the lines and sums that statements are built from, and writes nothing. Lines carrying a
 * reconciliation id count towards reconciled_sum, while those without one are the material for
 * candidate_lines. The candidates can be used line by line, as finish_reconciliation does, or
 * passed to offered_rows, which folds batches together and relies on the order they arrive in.
 * Dates are compared as text throughout, so they must share one sortable format.
 */
#include "reconcile/statement_lines.h"

#include <map>

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"

namespace quilby {

// The comparison is strict, so a reconciliation on the very same date does not count as previous.
// Should two share a date, the higher id wins.
std::optional<PreviousReconciliation> previous_reconciliation(SQLite::Database& db, std::int64_t account_id,
                                                              const std::string& statement_date) {
  SQLite::Statement query(db,
                          "SELECT id, statement_date, cleared_balance_cents FROM reconciliations "
                          "WHERE account_id = ? AND statement_date < ? ORDER BY statement_date DESC, id DESC LIMIT 1");
  query.bind(1, account_id);
  query.bind(2, statement_date);
  if (!query.executeStep()) return std::nullopt;
  return PreviousReconciliation{query.getColumn(0).getInt64(), query.getColumn(1).getString(),
                                query.getColumn(2).getInt64()};
}

namespace {

// Entries dated after a statement date beyond which the reconciled lines are
// summed by their entries instead.
constexpr std::int64_t LATER_ENTRIES_WALKED = 50000;

// Expects an aggregate query without GROUP BY, which always yields one row; the result of the step
// is therefore not checked. The sums passed in wrap themselves in COALESCE, so no matching lines
// gives 0.
Cents single_sum(SQLite::Statement& query) {
  query.executeStep();
  return query.getColumn(0).getInt64();
}

}  // namespace

// A statement date is mostly recent: the account's reconciled lines are summed
// from their index alone, less those on the few entries dated after it.
Cents reconciled_sum(SQLite::Database& db, std::int64_t account_id, const std::string& statement_date) {
  // The inner LIMIT stops the scan at 50001 rows, enough to know the threshold is passed without
  // counting the rest. The count covers entries of all accounts, since the walk below visits them
  // all.
  SQLite::Statement later(db, "SELECT COUNT(*) FROM (SELECT 1 FROM transactions WHERE date > ? LIMIT ?)");
  later.bind(1, statement_date);
  later.bind(2, LATER_ENTRIES_WALKED + 1);
  if (single_sum(later) > LATER_ENTRIES_WALKED) {
    SQLite::Statement query(db,
                            "SELECT COALESCE(SUM(COALESCE(l.debit, 0) - COALESCE(l.credit, 0)), 0) "
                            "FROM transaction_lines l JOIN transactions t ON t.id = l.transaction_id "
                            "WHERE l.account_id = ? AND l.reconciliation_id IS NOT NULL AND t.date <= ?");
    query.bind(1, account_id);
    query.bind(2, statement_date);
    return single_sum(query);
  }
  // Total of the account's reconciled lines whatever their date; what lies after the statement
  // date is taken off at the end. With 90000 in all and 15000 dated later, the answer is 75000,
  // the same as the joined query above would give.
  SQLite::Statement all(db, "SELECT COALESCE(SUM(COALESCE(debit, 0) - COALESCE(credit, 0)), 0) "
                            "FROM transaction_lines WHERE account_id = ? AND reconciliation_id IS NOT NULL");
  all.bind(1, account_id);
  // CROSS JOIN keeps the planner on the date index.
  SQLite::Statement after(db, "SELECT COALESCE(SUM(COALESCE(l.debit, 0) - COALESCE(l.credit, 0)), 0) "
                              "FROM transactions t CROSS JOIN transaction_lines l ON l.transaction_id = t.id "
                              "WHERE t.date > ? AND +l.account_id = ? AND l.reconciliation_id IS NOT NULL");
  // The unary plus on account_id in this query keeps SQLite from using an index on that column, so
  // lines are looked up from each later entry.
  after.bind(1, statement_date);
  after.bind(2, account_id);
  return subtract_cents(single_sum(all), single_sum(after));
}

std::vector<StatementLine> candidate_lines(SQLite::Database& db, std::int64_t account_id,
                                           const std::string& statement_date,
                                           const std::optional<std::string>& carried_through) {
  SQLite::Statement query(
      db,
      "SELECT l.id, l.transaction_id, COALESCE(l.debit, 0), COALESCE(l.credit, 0), l.memo, l.cleared, t.date, "
      "t.description, t.reference, t.property_tag, t.batch_id "
      "FROM transaction_lines l JOIN transactions t ON t.id = l.transaction_id "
      "WHERE l.account_id = ?1 AND l.reconciliation_id IS NULL AND t.date <= ?2 "
      "AND NOT (?3 IS NOT NULL AND l.cleared = 1 AND t.date <= ?3) "
      "ORDER BY t.date, t.id, l.id");
  query.bind(1, account_id);
  query.bind(2, statement_date);
  // Left unbound, ?3 is NULL, which makes the exclusion in the query false and keeps every
  // bank-posted line up to the statement date.
  if (carried_through) query.bind(3, *carried_through);
  std::vector<StatementLine> lines;
  while (query.executeStep()) {
    StatementLine line;
    line.line_id = query.getColumn(0).getInt64();
    line.transaction_id = query.getColumn(1).getInt64();
    line.debit = query.getColumn(2).getInt64();
    line.credit = query.getColumn(3).getInt64();
    line.memo = column_text(query.getColumn(4));
    line.cleared = query.getColumn(5).getInt64() == 1;
    line.date = query.getColumn(6).getString();
    line.description = column_text(query.getColumn(7));
    line.reference = column_text(query.getColumn(8));
    line.property_tag = column_text(query.getColumn(9));
    // An empty batch id is treated like NULL. Otherwise offered_rows would merge all such
    // unrelated lines into one row.
    if (!query.getColumn(10).isNull() && !query.getColumn(10).getString().empty()) {
      line.batch_id = query.getColumn(10).getString();
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// Merged rows keep debit and credit apart instead of netting them. Lines A (batch x, debit 500), B
// (no batch) and C (batch x, debit 300) give two rows: A with debit 800 and the ids of A and C,
// then B.
std::vector<OfferedRow> offered_rows(const std::vector<StatementLine>& lines) {
  std::vector<OfferedRow> rows;
  std::map<std::string, std::size_t> batch_rows;  // batch id -> index in rows
  for (const StatementLine& line : lines) {
    if (line.batch_id) {
      // rows.size() is the index the push_back below will give this line, so it is right only for
      // a batch seen for the first time; for a known batch try_emplace keeps the stored index.
      // Indexes stay valid as the vector grows, where pointers to rows would not.
      auto [at, first] = batch_rows.try_emplace(*line.batch_id, rows.size());
      if (!first) {
        OfferedRow& row = rows[at->second];
        row.debit = add_cents(row.debit, line.debit);
        row.credit = add_cents(row.credit, line.credit);
        row.line_ids.push_back(line.line_id);
        continue;
      }
    }
    rows.push_back({line, line.debit, line.credit, {line.line_id}});
  }
  return rows;
}

}  // namespace quilby
