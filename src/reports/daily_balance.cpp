#include "reports/daily_balance.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <SQLiteCpp/Statement.h>

#include "ledger/accounts.h"
#include "reports/page_money.h"
#include "statements/detail_walk.h"

namespace quilby {

namespace {

// {id, code, name, type} of the row a query stands on.
Json account_json(SQLite::Statement& query) {
  return {{"id", query.getColumn(0).getInt64()}, {"code", query.getColumn(1).getString()},
          {"name", query.getColumn(2).getString()}, {"type", query.getColumn(3).getString()}};
}

// Placeholders of register imports are never worth a balance; the bank and
// cash accounts of the usual chart (assets before 1100) come first.
Json pickable_accounts(SQLite::Database& db) {
  SQLite::Statement query(db,
                          "SELECT id, code, name, type FROM accounts WHERE is_active = 1 AND name <> ? "
                          "ORDER BY (type = 'asset' AND code < '1100') DESC, code");
  query.bind(1, std::string(SPLIT_ACCOUNT_NAME));
  Json accounts = Json::array();
  while (query.executeStep()) accounts.push_back(account_json(query));
  return accounts;
}

Json chosen_account(SQLite::Database& db, const std::optional<std::int64_t>& id, const Json& pickable) {
  if (!id) return pickable.empty() ? Json(nullptr) : pickable.front();
  SQLite::Statement query(db, "SELECT id, code, name, type FROM accounts WHERE id = ?");
  query.bind(1, *id);
  if (!query.executeStep()) return nullptr;
  return account_json(query);
}

std::int64_t first_value(SQLite::Statement& query) {
  query.executeStep();
  return query.getColumn(0).getInt64();
}

// The ISO date `offset` days from a canonical ISO date.
std::string day_from(const std::string& iso, int offset) {
  using namespace std::chrono;
  const year_month_day day{year{std::stoi(iso.substr(0, 4))}, month{static_cast<unsigned>(std::stoi(iso.substr(5, 2)))},
                           std::chrono::day{static_cast<unsigned>(std::stoi(iso.substr(8, 2)))}};
  const year_month_day moved{sys_days{day} + days{offset}};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(moved.year()),
                static_cast<unsigned>(moved.month()), static_cast<unsigned>(moved.day()));
  return text;
}

// Debits less credits of the account's lines on entries dated from `first` to `last`.
Cents sum_dated(SQLite::Database& db, std::int64_t account, const std::string& first, const std::string& last,
                DetailWalk walk) {
  SQLite::Statement query(db, "SELECT COALESCE(SUM(COALESCE(l.debit, 0) - COALESCE(l.credit, 0)), 0)" +
                                  detail_lines_from(walk, false));
  query.bind(1, account);
  query.bind(2, first);
  query.bind(3, last);
  return first_value(query);
}

std::int64_t entries_dated(SQLite::Database& db, const char* condition, const std::string& date) {
  SQLite::Statement count(db, std::string("SELECT COUNT(*) FROM transactions WHERE date ") + condition + " ?");
  count.bind(1, date);
  return first_value(count);
}

// One day of the account's lines, in debits and credits.
struct Day {
  std::string date;
  Cents debits = 0, credits = 0;
  std::int64_t lines = 0;
};

// The account's days from `start` to `end`, through its own lines or the
// range's entries, whichever reads fewer rows.
std::vector<Day> days_of(SQLite::Database& db, std::int64_t account, const DailyRange& range, std::int64_t lines) {
  const DetailWalk walk = cheaper_walk(db, {range.start, range.end, ""}, lines, lines);
  SQLite::Statement query(db, "SELECT t.date, COALESCE(SUM(l.debit), 0), COALESCE(SUM(l.credit), 0), COUNT(*)" +
                                  detail_lines_from(walk, false) + " GROUP BY t.date ORDER BY t.date");
  query.bind(1, account);
  query.bind(2, range.start);
  query.bind(3, range.end);
  std::vector<Day> days;
  while (query.executeStep()) {
    days.push_back({query.getColumn(0).getString(), query.getColumn(1).getInt64(), query.getColumn(2).getInt64(),
                    query.getColumn(3).getInt64()});
  }
  return days;
}

// Debits less credits of every line dated before the range, reading the
// fewest rows: the account's own lines, the entries before the range, or
// the whole account less the range (already read) and the entries after it.
Cents before_range(SQLite::Database& db, std::int64_t account, const DailyRange& range, Cents total,
                   std::int64_t lines, Cents in_range) {
  const std::int64_t before = entries_dated(db, "<", range.start);
  const std::int64_t after = entries_dated(db, ">", range.end);
  const std::string last = day_from(range.start, -1);
  if (lines * 2 <= std::min(before, after)) return sum_dated(db, account, "", last, DetailWalk::account_lines);
  if (before <= after) return sum_dated(db, account, "", last, DetailWalk::entries_by_date);
  // Nothing after the range also means no day after its end to name (9999-12-31).
  const Cents later =
      after == 0 ? 0 : sum_dated(db, account, day_from(range.end, 1), "9999-12-31", DetailWalk::entries_by_date);
  return subtract_cents(subtract_cents(total, in_range), later);
}

struct Stats {
  Cents high = 0, low = 0;
  std::string high_date, low_date;
  std::int64_t negative_days = 0, changes = 0;

  void add(const std::string& date, Cents balance) {
    if (changes == 0 || balance > high) high = balance, high_date = date;
    if (changes == 0 || balance < low) low = balance, low_date = date;
    if (balance < 0) ++negative_days;
    ++changes;
  }

  Json json() const {
    if (changes == 0) return nullptr;
    Json stats = {{"high_date", high_date}, {"low_date", low_date}, {"negative_days", negative_days},
                  {"changes", changes}};
    put_money(stats, "high", high);
    put_money(stats, "low", low);
    return stats;
  }
};

}  // namespace

Json daily_balance(SQLite::Database& db, const DailyRange& range) {
  Json accounts = pickable_accounts(db);
  Json account = chosen_account(db, range.account_id, accounts);
  for (Json& pickable : accounts) pickable["selected"] = !account.is_null() && pickable["id"] == account["id"];
  Json page = {{"accounts", std::move(accounts)}, {"account", account}, {"start", range.start}, {"end", range.end}};
  Json rows = Json::array();
  Cents running = 0;
  Stats stats;
  if (!account.is_null()) {
    const std::int64_t id = account["id"].get<std::int64_t>();
    const int sign = normal_sign(account["type"].get<std::string>());
    page["credit_normal"] = sign < 0;
    SQLite::Statement whole(db,
                            "SELECT COALESCE(SUM(COALESCE(debit, 0) - COALESCE(credit, 0)), 0), COUNT(*) "
                            "FROM transaction_lines WHERE account_id = ?");
    whole.bind(1, id);
    whole.executeStep();
    const Cents total = whole.getColumn(0).getInt64();
    const std::int64_t lines = whole.getColumn(1).getInt64();
    const std::vector<Day> days = days_of(db, id, range, lines);
    Cents in_range = 0;
    for (const Day& day : days) in_range = add_cents(in_range, subtract_cents(day.debits, day.credits));
    running = scale_cents(before_range(db, id, range, total, lines, in_range), sign);
    put_money(page, "opening", running);

    for (const Day& day : days) {
      const Cents money_in = sign < 0 ? day.credits : day.debits;
      const Cents money_out = sign < 0 ? day.debits : day.credits;
      const Cents change = subtract_cents(money_in, money_out);
      if (change == 0) continue;  // the day's lines cancelled out
      running = add_cents(running, change);
      const std::string& date = day.date;
      Json row = {{"date", date}, {"entries", day.lines}};
      put_money(row, "money_in", money_in);
      put_money(row, "money_out", money_out);
      put_money(row, "change", change);
      put_money(row, "balance", running);
      rows.push_back(std::move(row));
      stats.add(date, running);
    }
  } else {
    put_money(page, "opening", 0);
  }
  page["rows"] = std::move(rows);
  put_money(page, "closing", running);
  page["stats"] = stats.json();
  return page;
}

}  // namespace quilby
