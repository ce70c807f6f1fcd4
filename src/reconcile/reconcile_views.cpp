/*
 * Builds the JSON of bank reconciliation: the statement being prepared, the history, and the
 * report of a finished one, whole, by window or in streamed parts. Preparing goes from account to
 * opening balance to candidate lines, which become offered rows before a window is cut. The report
 * forms share report_head and differ in how they read cleared lines: the windowed and streamed
 * ones switch to a walk by date above a size set in PartSizes. Rows are read by column position,
 * so a SELECT and its reader must change together.
 */
#include "reconcile/reconcile_views.h"

#include <algorithm>
#include <vector>

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"
#include "base/refusal.h"
#include "reconcile/opening_balance.h"

namespace quilby {

namespace {

// The LEFT JOIN keeps a reconciliation whose account row is gone, with null name and code. Column
// 9, the snapshot, is read only by report_head.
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

// Latest by statement date, with the higher id winning a tie, and whatever date is being prepared;
// null when the account has none.
Json latest_reconciliation(SQLite::Database& db, std::int64_t account_id) {
  SQLite::Statement row(db, std::string(HISTORY_COLUMNS) +
                                "WHERE r.account_id = ? ORDER BY r.statement_date DESC, r.id DESC LIMIT 1");
  row.bind(1, account_id);
  return row.executeStep() ? reconciliation_json(row, false) : Json();
}

// One offered row can stand for several lines: debit and credit belong to the row, while the text,
// date and cleared mark come from its first line. line_ids names the lines behind it.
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

// The column order is what listed_line reads by position. Null debits and credits become 0 here,
// so the sums need no null case.
constexpr const char* LINE_SELECT =
    "SELECT l.id, COALESCE(l.debit, 0), COALESCE(l.credit, 0), l.memo, t.date, t.description, t.reference, "
    "t.property_tag ";
const std::string LINE_COLUMNS =
    std::string(LINE_SELECT) + "FROM transaction_lines l JOIN transactions t ON t.id = l.transaction_id ";
// The lines through the entries in date order, which stops as soon as the lines wanted are read;
// `+` keeps the reconciliation's own index out of the walk.
const std::string LINES_BY_DATE = std::string(LINE_SELECT) +
                                  "FROM transactions t CROSS JOIN transaction_lines l ON l.transaction_id = t.id "
                                  "WHERE +l.reconciliation_id = ";
// The two ids settle ties within a date; without them, lines of one day could repeat or go missing
// between windows.
constexpr const char* REPORT_ORDER = " ORDER BY t.date, t.id, l.id";

// Fills only what LINE_SELECT supplies; the other members, such as transaction_id and batch_id,
// keep their defaults and must not be relied on.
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

Json cleared_line_json(const StatementLine& line) {
  return {{"id", line.line_id},        {"debit", from_cents(line.debit)}, {"credit", from_cents(line.credit)},
          {"memo", line.memo},         {"date", line.date},              {"description", line.description},
          {"reference", line.reference}, {"property_tag", line.property_tag}};
}

Json cleared_lines(SQLite::Database& db, std::int64_t id) {
  SQLite::Statement query(db, LINE_COLUMNS + "WHERE l.reconciliation_id = ?" + REPORT_ORDER);
  query.bind(1, id);
  Json lines = Json::array();
  while (query.executeStep()) lines.push_back(cleared_line_json(listed_line(query)));
  return lines;
}

// How many lines a reconciliation cleared, counted on its own narrow index.
std::int64_t cleared_count(SQLite::Database& db, std::int64_t id) {
  SQLite::Statement query(db, "SELECT COUNT(*) FROM transaction_lines WHERE reconciliation_id = ?");
  query.bind(1, id);
  // A COUNT without grouping yields exactly one row, even for no lines, so the step needs no test.
  query.executeStep();
  return query.getColumn(0).getInt64();
}

// The window of a reconciliation's `count` cleared lines. A long one is read
// through the entries by date, a later window from the end backwards.
Json cleared_window(SQLite::Database& db, std::int64_t id, const std::string& statement_date, std::int64_t count,
                    const LinesWindow& window, const PartSizes& sizes) {
  const std::int64_t offset = window.offset;
  const std::int64_t limit = window.limit;
  const bool by_date = count > sizes.whole_up_to;
  // Past the middle, walking back from the end skips fewer rows. With 1000 lines read by date,
  // offset 900 and limit 50, the backward read skips 1000 - 900 - 50 = 50 rows instead of 900.
  const bool from_end = by_date && offset < count && offset > count / 2;
  // The lines really left in this window. With 1000 lines, offset 980 and limit 50 it is 20; a
  // backward read using the full limit would also bring in 30 lines from before the window.
  const std::int64_t shown = std::min(limit, std::max<std::int64_t>(count - offset, 0));
  // Finish takes only lines dated on or before the statement date, and their
  // entries are locked from then on: the walk by date ends there.
  SQLite::Statement query(
      db, (by_date ? LINES_BY_DATE + "?1 AND t.date <= ?4" : LINE_COLUMNS + "WHERE l.reconciliation_id = ?1") +
              (from_end ? " ORDER BY t.date DESC, t.id DESC, l.id DESC" : REPORT_ORDER) + " LIMIT ?2 OFFSET ?3");
  query.bind(1, id);
  query.bind(2, from_end ? shown : limit);
  query.bind(3, from_end ? count - offset - shown : offset);
  // Only the by-date text contains ?4, and binding a parameter the statement lacks would throw.
  if (by_date) query.bind(4, statement_date);
  std::vector<StatementLine> lines;
  while (query.executeStep()) lines.push_back(listed_line(query));
  // The backward read flipped every sort key, so turning the rows round restores the report order
  // exactly.
  if (from_end) std::reverse(lines.begin(), lines.end());
  Json rows = Json::array();
  for (const StatementLine& line : lines) rows.push_back(cleared_line_json(line));
  return rows;
}

// Debits less credits of listed lines as the snapshot keeps them.
Cents listed_total(const Json& lines) {
  Cents total = 0;
  for (const Json& line : lines) {
    // Each amount goes back to cents before it is added, so the total is not built from the JSON
    // amounts themselves.
    total = add_cents(total, subtract_cents(to_cents(line.value("debit", Json())), to_cents(line.value("credit", Json()))));
  }
  return total;
}

Json slice(const Json& rows, std::int64_t offset, std::int64_t limit) {
  Json out = Json::array();
  // The size test stands first: an offset past the end gives an empty list before offset + limit
  // is worked out, which could overflow for a huge offset. The offset must not be negative.
  for (std::int64_t i = offset; i < static_cast<std::int64_t>(rows.size()) && i < offset + limit; ++i) {
    out.push_back(rows[static_cast<std::size_t>(i)]);
  }
  return out;
}

// For reconciliations saved before snapshots were kept: what is open now.
// An open line is never reconciled, which lets the account's index of its
// unreconciled lines find them without reading the reconciled ones.
Json open_lines_now(SQLite::Database& db, std::int64_t account_id, const std::string& statement_date) {
  SQLite::Statement query(db, std::string(LINE_COLUMNS) +
                                  "WHERE l.account_id = ? AND l.reconciliation_id IS NULL AND l.cleared = 0 "
                                  "AND t.date <= ? ORDER BY t.date, t.id, l.id");
  query.bind(1, account_id);
  query.bind(2, statement_date);
  Json lines = Json::array();
  while (query.executeStep()) lines.push_back(snapshot_line_json(listed_line(query)));
  return lines;
}

// The whole statement, or one window of its offered rows.
Json prepared(SQLite::Database& db, std::int64_t account_id, const std::string& statement_date,
              const std::optional<LinesWindow>& window) {
  std::optional<Json> account = account_row(db, account_id);
  if (!account) throw not_found("Account not found");
  const OpeningBalance opening = opening_balance(db, account_id, statement_date);
  const auto carried = opening.previous ? std::optional(opening.previous->statement_date) : std::nullopt;
  // Rows are formed from the full set of candidates before any window is cut, so offsets count
  // offered rows, not ledger lines, and a row's lines stay together on one page.
  const std::vector<OfferedRow> rows = offered_rows(candidate_lines(db, account_id, statement_date, carried));
  // Both ends are clamped to the row count: of 120 rows, offset 100 with limit 50 gives rows 100
  // to 119, and offset 500 gives an empty page.
  const std::size_t first = window ? std::min<std::size_t>(static_cast<std::size_t>(window->offset), rows.size()) : 0;
  const std::size_t last =
      window ? std::min<std::size_t>(first + static_cast<std::size_t>(window->limit), rows.size()) : rows.size();
  Json lines = Json::array();
  for (std::size_t i = first; i < last; ++i) lines.push_back(offered_row_json(rows[i]));
  Json answer = {{"account", std::move(*account)},
                 {"beginning_balance", from_cents(opening.balance)},
                 {"beginning_drift", from_cents(opening.drift)},
                 {"statement_date", statement_date},
                 {"last_recon", latest_reconciliation(db, account_id)},
                 {"lines", std::move(lines)}};
  // Only a paged answer carries these keys. line_count is the number of offered rows in the whole
  // statement, which tells the caller when to stop paging.
  if (window) {
    answer["line_count"] = rows.size();
    answer["offset"] = window->offset;
    answer["limit"] = window->limit;
  }
  return answer;
}

// What every form of the report needs besides the cleared lines.
struct ReportHead {
  Json reconciliation;  // the history fields
  Json outstanding;     // the snapshot, or what is open now for one saved without it
};

// 404 "Not found" for an unknown id.
ReportHead report_head(SQLite::Database& db, std::int64_t id) {
  SQLite::Statement row(db, std::string(HISTORY_COLUMNS) + "WHERE r.id = ?");
  row.bind(1, id);
  if (!row.executeStep()) throw not_found("Not found");
  ReportHead head{reconciliation_json(row, true), Json()};
  // Parsing with exceptions off turns unreadable text into a discarded value, which is no array.
  // It therefore falls through to the open lines below, just as a null column does.
  if (!row.getColumn(9).isNull()) head.outstanding = Json::parse(row.getColumn(9).getString(), nullptr, false);
  if (!head.outstanding.is_array()) {
    head.outstanding = open_lines_now(db, head.reconciliation["account_id"].get<std::int64_t>(),
                                      head.reconciliation["statement_date"].get<std::string>());
  }
  return head;
}

}  // namespace

std::optional<Json> account_row(SQLite::Database& db, std::int64_t account_id) {
  SQLite::Statement query(db, "SELECT * FROM accounts WHERE id = ?");
  query.bind(1, account_id);
  if (!query.executeStep()) return std::nullopt;
  Json row = Json::object();
  // Keys come from the table's own column names, so a column added to accounts appears in the
  // answer without a change here.
  for (int i = 0; i < query.getColumnCount(); ++i) row[query.getColumnName(i)] = column_json(query.getColumn(i));
  return row;
}

// Uses the debit and credit keys that listed_total reads back. Lines looked up for a missing
// snapshot take this shape too, so both sources of outstanding lines can be totalled alike.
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
  return prepared(db, account_id, statement_date, std::nullopt);
}

Json prepare_statement_page(SQLite::Database& db, std::int64_t account_id, const std::string& statement_date,
                            const LinesWindow& window) {
  return prepared(db, account_id, statement_date, window);
}

// One account's history comes in full; without an account only the 30 latest across accounts are
// listed.
Json reconciliation_history(SQLite::Database& db, std::optional<std::int64_t> account_id) {
  SQLite::Statement query(db, std::string(HISTORY_COLUMNS) +
                                  (account_id ? "WHERE r.account_id = ? ORDER BY r.statement_date DESC, r.id DESC"
                                              : "ORDER BY r.statement_date DESC, r.id DESC LIMIT 30"));
  if (account_id) query.bind(1, *account_id);
  Json rows = Json::array();
  while (query.executeStep()) rows.push_back(reconciliation_json(query, true));
  return rows;
}

// Reads the cleared lines into memory at once, whatever their number; the windowed and streamed
// forms below avoid that.
Json reconciliation_report(SQLite::Database& db, std::int64_t id) {
  ReportHead head = report_head(db, id);
  return {{"reconciliation", std::move(head.reconciliation)},
          {"cleared_lines", cleared_lines(db, id)},
          {"outstanding", std::move(head.outstanding)}};
}

Json reconciliation_report_page(SQLite::Database& db, std::int64_t id, const LinesWindow& window, PartSizes sizes) {
  ReportHead head = report_head(db, id);
  const std::int64_t count = cleared_count(db, id);
  // Copied out because the reconciliation object is moved into the answer before cleared_window
  // runs; a reference would find it emptied.
  const std::string statement_date = head.reconciliation["statement_date"].get<std::string>();
  // What the ticked lines added to the opening balance, as the reconciliation
  // was finished: its lines are locked since, so they still add up to it.
  const Cents cleared_total = subtract_cents(to_cents(head.reconciliation["cleared_balance"]),
                                             to_cents(head.reconciliation["beginning_balance"]));
  const std::int64_t outstanding_count = static_cast<std::int64_t>(head.outstanding.size());
  // Counts and totals cover the full lists, not the window, so they stay the same from page to
  // page. One limit serves both lists, each with its own offset.
  return {{"reconciliation", std::move(head.reconciliation)},
          {"cleared_lines", cleared_window(db, id, statement_date, count, window, sizes)},
          {"outstanding", slice(head.outstanding, window.outstanding_offset, window.limit)},
          {"cleared_count", count},
          {"cleared_total", from_cents(cleared_total)},
          {"outstanding_count", outstanding_count},
          {"outstanding_total", from_cents(listed_total(head.outstanding))},
          {"offset", window.offset},
          {"outstanding_offset", window.outstanding_offset},
          {"limit", window.limit}};
}

ReconciliationReportParts::ReconciliationReportParts(std::int64_t id, PartSizes sizes) : id_(id), sizes_(sizes) {}

// Appends one piece of the report to out and returns whether more follow. The first call writes
// the head and opens cleared_lines, each call adds lines, and the last closes the array and adds
// the outstanding ones. The pieces form valid JSON only when joined in order, so an object serves
// one pass.
bool ReconciliationReportParts::next(SQLite::Database& db, std::string& out) {
  // Prepared anew in each call, since the database is handed in each time; what lasts between
  // calls is kept in the members.
  std::optional<SQLite::Statement> lines;
  bool more = false;
  if (!started_) {
    started_ = true;
    ReportHead head = report_head(db, id_);
    // Held until the last piece, because the outstanding lines are written after the cleared ones.
    outstanding_ = std::move(head.outstanding);
    out += open_array_member({{"reconciliation", std::move(head.reconciliation)}}, "cleared_lines");
    // The inner LIMIT stops the count one past the threshold: with a threshold of 500, a
    // reconciliation of 90,000 lines is counted only to 501, enough to know it is long.
    SQLite::Statement many(db, "SELECT COUNT(*) FROM (SELECT 1 FROM transaction_lines WHERE reconciliation_id = ? LIMIT ?)");
    many.bind(1, id_);
    many.bind(2, sizes_.whole_up_to + 1);
    many.executeStep();
    if (many.getColumn(0).getInt64() > sizes_.whole_up_to) {
      // Setting runs_ makes this and later calls read by date in runs. A short report leaves it
      // unset, so more stays false and the first call is also the last.
      runs_.emplace("", std::nullopt, sizes_.entries_per_part);
    } else {
      lines.emplace(db, LINE_COLUMNS + "WHERE l.reconciliation_id = :id" + REPORT_ORDER);
    }
  }
  if (runs_) {
    more = runs_->next(db);
    // The text changes with the run's condition, and the run binds the values for it. The
    // reconciliation id is bound further down by name, which suits both this statement and the
    // short one.
    lines.emplace(db, LINES_BY_DATE + ":id" + runs_->condition() + REPORT_ORDER);
    runs_->bind(*lines);
  }
  lines->bind(":id", id_);
  while (lines->executeStep()) items_.append(out, cleared_line_json(listed_line(*lines)));
  // The outstanding lines and the closing brace are written only with the final piece.
  if (!more) out += "],\"outstanding\":" + json_text(outstanding_) + "}";
  return more;
}

}  // namespace quilby
