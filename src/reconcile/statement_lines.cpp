#include "reconcile/statement_lines.h"

#include <map>

#include <SQLiteCpp/Statement.h>

#include "ledger/value_text.h"

namespace quilby {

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

Cents reconciled_sum(SQLite::Database& db, std::int64_t account_id, const std::string& statement_date) {
  SQLite::Statement query(db,
                          "SELECT COALESCE(SUM(COALESCE(l.debit, 0) - COALESCE(l.credit, 0)), 0) "
                          "FROM transaction_lines l JOIN transactions t ON t.id = l.transaction_id "
                          "WHERE l.account_id = ? AND l.reconciliation_id IS NOT NULL AND t.date <= ?");
  query.bind(1, account_id);
  query.bind(2, statement_date);
  query.executeStep();
  return query.getColumn(0).getInt64();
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
    if (!query.getColumn(10).isNull() && !query.getColumn(10).getString().empty()) {
      line.batch_id = query.getColumn(10).getString();
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<OfferedRow> offered_rows(const std::vector<StatementLine>& lines) {
  std::vector<OfferedRow> rows;
  std::map<std::string, std::size_t> batch_rows;  // batch id -> index in rows
  for (const StatementLine& line : lines) {
    if (line.batch_id) {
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
