#include "statements/account_detail_page.h"

#include <string>
#include <unordered_map>
#include <vector>

#include <SQLiteCpp/Statement.h>

#include "books/money.h"
#include "ledger/accounts.h"
#include "ledger/value_text.h"
#include "shell/refusal.h"
#include "statements/detail_walk.h"

namespace quilby {

namespace {

void bind_period(SQLite::Statement& query, std::int64_t account_id, const EntryFilter& period) {
  query.bind(1, account_id);
  query.bind(2, period.start);
  query.bind(3, period.end);
  if (!period.property.empty()) query.bind(4, period.property);
}

struct EntryLines {
  Json lines = Json::array();
  bool reconciled = false;  // a line belongs to a finished reconciliation: the entry is locked
};

// Every line of the listed entries, the account's own included, by line id.
std::unordered_map<std::int64_t, EntryLines> entry_lines(SQLite::Database& db, const Json& entry_ids) {
  std::unordered_map<std::int64_t, EntryLines> by_entry;
  SQLite::Statement query(db,
                          "SELECT l.transaction_id, l.id, l.account_id, a.code, a.name, COALESCE(l.debit, 0), "
                          "COALESCE(l.credit, 0), l.memo, l.reconciliation_id IS NOT NULL FROM transaction_lines l "
                          "LEFT JOIN accounts a ON a.id = l.account_id "
                          "WHERE l.transaction_id IN (SELECT value FROM json_each(?)) ORDER BY l.id");
  query.bind(1, entry_ids.dump());
  while (query.executeStep()) {
    EntryLines& entry = by_entry[query.getColumn(0).getInt64()];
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

// The sum of the first `count` lines of the period, in the page's order.
Cents lines_before(SQLite::Database& db, std::int64_t account_id, const EntryFilter& period, std::int64_t count,
                   DetailWalk walk) {
  SQLite::Statement before(db, "SELECT COALESCE(SUM(d), 0) FROM (SELECT COALESCE(l.debit, 0) - COALESCE(l.credit, 0) AS d" +
                                   detail_lines_from(walk, !period.property.empty()) + DETAIL_ORDER + " LIMIT ?5)");
  bind_period(before, account_id, period);
  before.bind(5, count);
  before.executeStep();
  return before.getColumn(0).getInt64();
}

}  // namespace

Json account_detail_page_json(SQLite::Database& db, std::int64_t account_id, const EntryFilter& period,
                              const DetailWindow& window) {
  SQLite::Statement account(db, "SELECT code, name, type FROM accounts WHERE id = ?");
  account.bind(1, account_id);
  if (!account.executeStep()) throw not_found("Account not found");
  const std::string type = account.getColumn(2).getString();
  const int sign = normal_sign(type);
  const bool by_property = !period.property.empty();

  SQLite::Statement totals(db, "SELECT COUNT(*), COALESCE(SUM(COALESCE(l.debit, 0) - COALESCE(l.credit, 0)), 0)" +
                                   detail_lines_from(DetailWalk::account_lines, by_property));
  bind_period(totals, account_id, period);
  totals.executeStep();
  const std::int64_t line_count = totals.getColumn(0).getInt64();
  const DetailWalk walk = cheaper_walk(db, period, line_count, window.offset + window.limit);

  const Cents opening = window.offset == 0 ? 0 : sign * lines_before(db, account_id, period, window.offset, walk);
  Cents running = opening;

  SQLite::Statement page(db,
                         "SELECT t.id, l.id, t.date, t.description, t.reference, t.property_tag, t.notes, "
                         "COALESCE(l.debit, 0), COALESCE(l.credit, 0), l.memo, l.cleared" +
                             detail_lines_from(walk, by_property) + DETAIL_ORDER + " LIMIT ?5 OFFSET ?6");
  bind_period(page, account_id, period);
  page.bind(5, window.limit);
  page.bind(6, window.offset);
  Json lines = Json::array();
  Json entry_ids = Json::array();
  while (page.executeStep()) {
    const std::int64_t entry = page.getColumn(0).getInt64();
    const Cents debit = page.getColumn(7).getInt64();
    const Cents credit = page.getColumn(8).getInt64();
    running += sign * (debit - credit);
    if (entry_ids.empty() || entry_ids.back() != entry) entry_ids.push_back(entry);
    lines.push_back({{"transaction_id", entry},
                     {"line_id", page.getColumn(1).getInt64()},
                     {"date", column_text(page.getColumn(2))},
                     {"description", column_text(page.getColumn(3))},
                     {"reference", column_text(page.getColumn(4))},
                     {"property_tag", column_text(page.getColumn(5))},
                     {"notes", column_text(page.getColumn(6))},
                     {"debit", from_cents(debit)},
                     {"credit", from_cents(credit)},
                     {"memo", column_text(page.getColumn(9))},
                     {"cleared", page.getColumn(10).getInt64() != 0},
                     {"balance", from_cents(running)}});
  }
  std::unordered_map<std::int64_t, EntryLines> others = entry_lines(db, entry_ids);
  for (Json& line : lines) {
    const EntryLines& entry = others[line["transaction_id"].get<std::int64_t>()];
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
          {"total", from_cents(sign * totals.getColumn(1).getInt64())},
          {"line_count", line_count},
          {"offset", window.offset},
          {"limit", window.limit},
          {"opening", from_cents(opening)}};
}

}  // namespace quilby
