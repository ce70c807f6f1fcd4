#include "reconcile/reconcile_views.h"

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"
#include "base/refusal.h"
#include "reconcile/opening_balance.h"

namespace quilby {

namespace {

constexpr const char* HISTORY_COLUMNS =
    "SELECT r.id, r.account_id, r.statement_date, r.created_at, r.statement_balance_cents, "
    "r.beginning_balance_cents, r.cleared_balance_cents, a.name, a.code, r.outstanding_snapshot "
    "FROM reconciliations r LEFT JOIN accounts a ON a.id = r.account_id ";

// The first seven history columns; with_account adds the account's name and code.
Json reconciliation_json(SQLite::Statement& row, bool with_account) {
  Json out = {{"id", row.getColumn(0).getInt64()},
              {"account_id", row.getColumn(1).getInt64()},
              {"statement_date", row.getColumn(2).getString()},
              {"created_at", column_json(row.getColumn(3))},
              {"statement_balance", from_cents(row.getColumn(4).getInt64())},
              {"beginning_balance", from_cents(row.getColumn(5).getInt64())},
              {"cleared_balance", from_cents(row.getColumn(6).getInt64())}};
  if (with_account) {
    out["account_name"] = column_json(row.getColumn(7));
    out["account_code"] = column_json(row.getColumn(8));
  }
  return out;
}

Json latest_reconciliation(SQLite::Database& db, std::int64_t account_id) {
  SQLite::Statement row(db, std::string(HISTORY_COLUMNS) +
                                "WHERE r.account_id = ? ORDER BY r.statement_date DESC, r.id DESC LIMIT 1");
  row.bind(1, account_id);
  return row.executeStep() ? reconciliation_json(row, false) : Json();
}

Json offered_row_json(const OfferedRow& row) {
  const StatementLine& line = row.first;
  return {{"line_id", line.line_id},
          {"transaction_id", line.transaction_id},
          {"debit", from_cents(row.debit)},
          {"credit", from_cents(row.credit)},
          {"memo", line.memo},
          {"cleared", line.cleared ? 1 : 0},
          {"date", line.date},
          {"description", line.description},
          {"reference", line.reference},
          {"property_tag", line.property_tag},
          {"batch_id", line.batch_id ? Json(*line.batch_id) : Json()},
          {"line_ids", row.line_ids},
          {"entry_count", row.line_ids.size()}};
}

constexpr const char* LINE_COLUMNS =
    "SELECT l.id, COALESCE(l.debit, 0), COALESCE(l.credit, 0), l.memo, t.date, t.description, t.reference, "
    "t.property_tag FROM transaction_lines l JOIN transactions t ON t.id = l.transaction_id ";

StatementLine listed_line(SQLite::Statement& query) {
  StatementLine line;
  line.line_id = query.getColumn(0).getInt64();
  line.debit = query.getColumn(1).getInt64();
  line.credit = query.getColumn(2).getInt64();
  line.memo = column_text(query.getColumn(3));
  line.date = query.getColumn(4).getString();
  line.description = column_text(query.getColumn(5));
  line.reference = column_text(query.getColumn(6));
  line.property_tag = column_text(query.getColumn(7));
  return line;
}

Json cleared_lines(SQLite::Database& db, std::int64_t id) {
  SQLite::Statement query(db, std::string(LINE_COLUMNS) + "WHERE l.reconciliation_id = ? ORDER BY t.date, t.id, l.id");
  query.bind(1, id);
  Json lines = Json::array();
  while (query.executeStep()) {
    const StatementLine line = listed_line(query);
    Json row = {{"id", line.line_id},        {"debit", from_cents(line.debit)}, {"credit", from_cents(line.credit)},
                {"memo", line.memo},         {"date", line.date},              {"description", line.description},
                {"reference", line.reference}, {"property_tag", line.property_tag}};
    lines.push_back(std::move(row));
  }
  return lines;
}

// For reconciliations saved before snapshots were kept: what is open now.
Json open_lines_now(SQLite::Database& db, std::int64_t account_id, const std::string& statement_date) {
  SQLite::Statement query(db, std::string(LINE_COLUMNS) +
                                  "WHERE l.account_id = ? AND l.cleared = 0 AND t.date <= ? ORDER BY t.date, t.id, l.id");
  query.bind(1, account_id);
  query.bind(2, statement_date);
  Json lines = Json::array();
  while (query.executeStep()) lines.push_back(snapshot_line_json(listed_line(query)));
  return lines;
}

}  // namespace

std::optional<Json> account_row(SQLite::Database& db, std::int64_t account_id) {
  SQLite::Statement query(db, "SELECT * FROM accounts WHERE id = ?");
  query.bind(1, account_id);
  if (!query.executeStep()) return std::nullopt;
  Json row = Json::object();
  for (int i = 0; i < query.getColumnCount(); ++i) row[query.getColumnName(i)] = column_json(query.getColumn(i));
  return row;
}

Json snapshot_line_json(const StatementLine& line) {
  return {{"id", line.line_id},
          {"debit", from_cents(line.debit)},
          {"credit", from_cents(line.credit)},
          {"date", line.date},
          {"description", line.description},
          {"reference", line.reference},
          {"property_tag", line.property_tag}};
}

Json prepare_statement(SQLite::Database& db, std::int64_t account_id, const std::string& statement_date) {
  std::optional<Json> account = account_row(db, account_id);
  if (!account) throw not_found("Account not found");
  const OpeningBalance opening = opening_balance(db, account_id, statement_date);
  const auto carried = opening.previous ? std::optional(opening.previous->statement_date) : std::nullopt;
  Json lines = Json::array();
  for (const OfferedRow& row : offered_rows(candidate_lines(db, account_id, statement_date, carried))) {
    lines.push_back(offered_row_json(row));
  }
  return {{"account", std::move(*account)},
          {"beginning_balance", from_cents(opening.balance)},
          {"beginning_drift", from_cents(opening.drift)},
          {"statement_date", statement_date},
          {"last_recon", latest_reconciliation(db, account_id)},
          {"lines", std::move(lines)}};
}

Json reconciliation_history(SQLite::Database& db, std::optional<std::int64_t> account_id) {
  SQLite::Statement query(db, std::string(HISTORY_COLUMNS) +
                                  (account_id ? "WHERE r.account_id = ? ORDER BY r.statement_date DESC, r.id DESC"
                                              : "ORDER BY r.statement_date DESC, r.id DESC LIMIT 30"));
  if (account_id) query.bind(1, *account_id);
  Json rows = Json::array();
  while (query.executeStep()) rows.push_back(reconciliation_json(query, true));
  return rows;
}

Json reconciliation_report(SQLite::Database& db, std::int64_t id) {
  SQLite::Statement row(db, std::string(HISTORY_COLUMNS) + "WHERE r.id = ?");
  row.bind(1, id);
  if (!row.executeStep()) throw not_found("Not found");
  const Json reconciliation = reconciliation_json(row, true);
  Json outstanding;
  if (!row.getColumn(9).isNull()) outstanding = Json::parse(row.getColumn(9).getString(), nullptr, false);
  if (!outstanding.is_array()) {
    outstanding = open_lines_now(db, reconciliation["account_id"].get<std::int64_t>(),
                                 reconciliation["statement_date"].get<std::string>());
  }
  return {{"reconciliation", reconciliation}, {"cleared_lines", cleared_lines(db, id)}, {"outstanding", outstanding}};
}

}  // namespace quilby
