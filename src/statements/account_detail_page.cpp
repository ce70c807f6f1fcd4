/*
 * Answers one window of an account's lines as JSON, each line with its running balance. The sums
 * of the whole period come first, since their line count decides whether the page query reads from
 * the oldest line or from the newest. The rows are then put oldest first, the balance before the
 * window is worked out, and the running balance is carried on from there. A second query fetches
 * all lines of the entries on the page and attaches them to the rows. Sums are held as debits less
 * credits and take the account's sign where they become balances.
 */
#include "statements/account_detail_page.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"
#include "base/refusal.h"
#include "books/money.h"
#include "ledger/accounts.h"
#include "ledger/line_segment.h"
#include "base/columns.h"
#include "base/json_fields.h"
#include "base/refusal.h"
#include "base/text.h"
#include "ledger/month_totals.h"
#include "statements/detail_walk.h"

namespace quilby {

namespace {

struct EntryLines {
  // Starts as an array because a default Json is null, and an entry without lines should show an
  // empty list.
  Json lines = Json::array();
  bool reconciled = false;  // a line belongs to a finished reconciliation: the entry is locked
};

// Every line of the listed entries, the account's own included, by line id.
std::unordered_map<std::int64_t, EntryLines> entry_lines(SQLite::Database& db, const Json& entry_ids) {
  std::unordered_map<std::int64_t, EntryLines> by_entry;
  // The ids travel as one JSON array in a single parameter, so the SQL text stays the same for a
  // page of any size and SQLite's limit on parameters is not met. An empty array matches nothing
  // and gives an empty map. The LEFT JOIN keeps a line whose account has no row.
  SQLite::Statement query(db,
                          "SELECT l.transaction_id, l.id, l.account_id, a.code, a.name, COALESCE(l.debit, 0), "
                          "COALESCE(l.credit, 0), l.memo, l.reconciliation_id IS NOT NULL FROM transaction_lines l "
                          "LEFT JOIN accounts a ON a.id = l.account_id "
                          "WHERE l.transaction_id IN (SELECT value FROM json_each(?)) ORDER BY l.id");
  query.bind(1, entry_ids.dump());
  while (query.executeStep()) {
    EntryLines& entry = by_entry[query.getColumn(0).getInt64()];
    // One reconciled line marks the whole entry, whichever of its lines comes first.
    entry.reconciled = entry.reconciled || query.getColumn(8).getInt64() != 0;
    entry.lines.push_back({{"id", query.getColumn(1).getInt64()},
                     {"account_id", query.getColumn(2).getInt64()},
                     {"account_code", column_text(query.getColumn(3))},
                     {"account_name", column_text(query.getColumn(4))},
                     {"debit", from_cents(query.getColumn(5).getInt64())},
                     {"credit", from_cents(query.getColumn(6).getInt64())},
                     {"memo", column_text(query.getColumn(7))}});
  }
  return by_entry;
}

// Has to be the exact reverse of DETAIL_ORDER, ties on the ids included. Otherwise a window read
// from the end would hold other lines than the same window read from the start.
constexpr const char* DETAIL_ORDER_REVERSED = " ORDER BY t.date DESC, t.id DESC, l.id DESC";

// The sum of the first `count` lines of the period in the given order.
Cents lines_before(SQLite::Database& db, std::int64_t account_id, const EntryFilter& period, std::int64_t count,
                   DetailWalk walk, const char* order) {
  // The LIMIT sits in the inner query, so it cuts the lines before they are summed. On the outer
  // query it would merely limit the single sum row. When there are no lines the sum is 0.
  SQLite::Statement before(db, "SELECT COALESCE(SUM(d), 0) FROM (SELECT COALESCE(l.debit, 0) - COALESCE(l.credit, 0) AS d" +
                                   detail_lines_from(walk, !period.property.empty()) + order + " LIMIT ?5)");
  bind_period(before, account_id, period);
  before.bind(5, count);
  before.executeStep();
  return before.getColumn(0).getInt64();
}

// How many lines the period holds and their debits less credits: from the
// running totals unless a property narrows the entries.
LineSums period_sums(SQLite::Database& db, std::int64_t account_id, const EntryFilter& period) {
  if (period.property.empty()) return account_sums_between(db, account_id, period.start, period.end);
  SQLite::Statement totals(db, "SELECT COUNT(*), COALESCE(SUM(COALESCE(l.debit, 0) - COALESCE(l.credit, 0)), 0)" +
                                   detail_lines_from(DetailWalk::account_lines, true));
  bind_period(totals, account_id, period);
  // An aggregate without GROUP BY yields one row even when no line matches, so the result of the
  // step needs no check.
  totals.executeStep();
  return {totals.getColumn(0).getInt64(), totals.getColumn(1).getInt64()};
}

}  // namespace

Json account_detail_page_json(SQLite::Database& db, std::int64_t account_id, const EntryFilter& period,
                              const DetailWindow& window) {
  // This statement stays on its row until the end of the function, where the code and name are
  // read from it. It must not be stepped or reset in between.
  SQLite::Statement account(db, "SELECT code, name, type FROM accounts WHERE id = ?");
  account.bind(1, account_id);
  if (!account.executeStep()) throw not_found("Account not found");
  const std::string type = account.getColumn(2).getString();
  const int sign = normal_sign(type);
  const bool by_property = !period.property.empty();

  const LineSums sums = period_sums(db, account_id, period);
  const std::int64_t line_count = sums.count;
  // A window in the later half is read from the end backwards, so that the
  // newest lines (where a register opens) cost no walk over the older ones.
  const bool from_end = window.offset < line_count && window.offset > line_count / 2;
  // An offset at or past the end gives 0 lines here, not a negative number.
  const std::int64_t shown = std::min(window.limit, std::max<std::int64_t>(line_count - window.offset, 0));
  // With 1000 lines, an offset of 850 and a limit of 100, the window is read from the end: 100
  // lines are shown and the 50 newest are skipped. An offset of 200 is read from the start and
  // skips 200.
  const std::int64_t skipped = from_end ? line_count - window.offset - shown : window.offset;
  // The lines stepped over count as work too, so they are added to the limit when the walks are
  // compared.
  const DetailWalk walk = cheaper_walk(db, period, line_count, skipped + window.limit);
  const char* order = from_end ? DETAIL_ORDER_REVERSED : DETAIL_ORDER;

  SQLite::Statement page(db,
                         "SELECT t.id, l.id, t.date, t.description, t.reference, " + LINE_SEGMENT_SQL +
                             ", t.notes, COALESCE(l.debit, 0), COALESCE(l.credit, 0), l.memo, l.cleared" +
                             detail_lines_from(walk, by_property) + order + " LIMIT ?5 OFFSET ?6");
  bind_period(page, account_id, period);
  // Read from the end, the limit has to be the lines really in the window. With 1000 lines, an
  // offset of 900 and a limit of 300, a LIMIT of 300 would also bring in 200 lines from before the
  // window.
  page.bind(5, from_end ? shown : window.limit);
  page.bind(6, skipped);
  struct Row {
    std::int64_t entry, line;
    std::string date, description, reference, property_tag, notes;
    Cents debit, credit;
    std::string memo;
    bool cleared;
  };
  // The rows are held back and not turned into JSON at once, since the balances can be worked out
  // only when the rows are oldest first and the opening is known.
  std::vector<Row> rows;
  Cents page_sum = 0;
  while (page.executeStep()) {
    rows.push_back({page.getColumn(0).getInt64(), page.getColumn(1).getInt64(), column_text(page.getColumn(2)),
                    column_text(page.getColumn(3)), column_text(page.getColumn(4)), column_text(page.getColumn(5)),
                    column_text(page.getColumn(6)), page.getColumn(7).getInt64(), page.getColumn(8).getInt64(),
                    column_text(page.getColumn(9)), page.getColumn(10).getInt64() != 0});
    page_sum += rows.back().debit - rows.back().credit;
  }
  Cents opening = 0;
  if (from_end) {
    std::reverse(rows.begin(), rows.end());
    const Cents after = skipped == 0 ? 0 : lines_before(db, account_id, period, skipped, walk, order);
    // The lines before the window are what is left of the period once the window and the newer
    // lines are taken away. With a period sum of 5000, a page of 1200 and 300 after it, the
    // opening is 3500 times the sign.
    opening = sign * (sums.debits_less_credits - page_sum - after);
  } else if (window.offset > 0) {
    // An offset past the last line sums the whole period, so the opening then equals the total.
    opening = sign * lines_before(db, account_id, period, window.offset, walk, order);
  }
  Cents running = opening;
  Json lines = Json::array();
  Json entry_ids = Json::array();
  for (Row& row : rows) {
    // Each balance includes its own line. On a credit-normal account a credit of 2500 raises it by
    // 2500.
    running += sign * (row.debit - row.credit);
    // Comparing with the last id is enough to drop repeats, because the order keeps the lines of
    // one entry next to each other.
    if (entry_ids.empty() || entry_ids.back() != row.entry) entry_ids.push_back(row.entry);
    lines.push_back({{"transaction_id", row.entry},
                     {"line_id", row.line},
                     {"date", std::move(row.date)},
                     {"description", std::move(row.description)},
                     {"reference", std::move(row.reference)},
                     {"property_tag", std::move(row.property_tag)},
                     {"notes", std::move(row.notes)},
                     {"debit", from_cents(row.debit)},
                     {"credit", from_cents(row.credit)},
                     {"memo", std::move(row.memo)},
                     {"cleared", row.cleared},
                     {"balance", from_cents(running)}});
  }
  std::unordered_map<std::int64_t, EntryLines> others = entry_lines(db, entry_ids);
  for (Json& line : lines) {
    const EntryLines& entry = others[line["transaction_id"].get<std::int64_t>()];
    // Copied and not moved, as an entry with two lines on this account can need the same list
    // twice.
    line["entry_lines"] = entry.lines;
    line["reconciled"] = entry.reconciled;
  }

  return {{"account_id", account_id},
          {"code", account.getColumn(0).getString()},
          {"name", account.getColumn(1).getString()},
          {"type", type},
          {"credit_normal", sign < 0},
          {"start", period.start},
          {"end", period.end},
          {"property", period.property},
          {"lines", std::move(lines)},
          {"total", from_cents(sign * sums.debits_less_credits)},
          {"line_count", line_count},
          {"offset", window.offset},
          {"limit", window.limit},
          {"opening", from_cents(opening)}};
}

}  // namespace quilby
