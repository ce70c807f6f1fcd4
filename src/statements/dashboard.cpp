/*
 * Gathers the figures of the dashboard: income and expenses for the year so far and for six
 * months, the active bank accounts with their balances, and the newest entries. The bank accounts
 * are read before the recent list, because the account that list follows has to be one of them.
 * When there is none, the list covers the whole company and carries no balances. The rows of the
 * list are already JSON inside Dashboard; the other figures stay in cents until dashboard_json.
 */
#include "statements/dashboard.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <span>

#include <SQLiteCpp/Statement.h>

#include "base/refusal.h"
#include "ledger/batches.h"
#include "ledger/running_balance.h"
#include "statements/account_totals.h"

namespace quilby {

namespace {

constexpr std::array<const char*, 12> MONTH_NAMES{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Both amounts are in the normal direction of their class, so net income is income less expenses.
struct IncomeExpenses {
  Cents income = 0;
  Cents expenses = 0;
};

// Every income and expense account counts here, whatever its active flag.
IncomeExpenses income_and_expenses(SQLite::Database& db, const std::string& start, const std::string& end) {
  IncomeExpenses figures;
  for (const AccountTotal& account : account_totals(db, {start, end, ""})) {
    if (account.type == "income") figures.income = add_cents(figures.income, account.balance());
    if (account.type == "expense") figures.expenses = add_cents(figures.expenses, account.balance());
  }
  return figures;
}

std::string iso(std::chrono::year_month_day day) {
  char text[32];  // room for any year the type can hold
  // The zero padding matters because dates are compared as text: the 5th of March 2024 has to be
  // "2024-03-05" to sort before "2024-03-10".
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                static_cast<unsigned>(day.day()));
  return text;
}

std::chrono::year_month month_of(const std::string& today) {
  // Expects text that starts like "2024-03", from which it takes 2024 and 3. Shorter text or
  // letters in these places make substr or stoi throw.
  return std::chrono::year(std::stoi(today.substr(0, 4))) / std::chrono::month(std::stoi(today.substr(5, 2)));
}

std::vector<MonthFigures> monthly_figures(SQLite::Database& db, const std::string& today) {
  std::vector<MonthFigures> months;
  const std::chrono::year_month current = month_of(today);
  // Runs from the oldest month to the current one, so the list is in date order. A month without
  // entries still gets its row, with zeros.
  for (int back = 5; back >= 0; --back) {
    // Subtracting months carries over the year: five months before February 2024 is September
    // 2023.
    const std::chrono::year_month month = current - std::chrono::months(back);
    // The last day follows the calendar, leap years included. The current month runs to its end,
    // so entries dated after today count here, while the figures for the year stop at today.
    const IncomeExpenses figures = income_and_expenses(db, iso(month / 1), iso(month / std::chrono::last));
    months.push_back({MONTH_NAMES[static_cast<unsigned>(month.month()) - 1], figures.income, figures.expenses});
  }
  return months;
}

std::vector<BankAccountFigure> bank_accounts(SQLite::Database& db) {
  // Adds up all months of the running totals with no date limit. The LEFT JOIN keeps a bank
  // account without any totals, which then shows 0. These are assets, so debits less credits is
  // already the balance.
  SQLite::Statement query(db, R"sql(
    SELECT a.id, a.name, a.code, COALESCE(SUM(m.debits), 0) - COALESCE(SUM(m.credits), 0)
    FROM accounts a LEFT JOIN account_month_totals m ON m.account_id = a.id
    WHERE a.type = 'asset' AND a.is_bank = 1 AND a.is_active = 1
    GROUP BY a.id ORDER BY a.code)sql");
  std::vector<BankAccountFigure> accounts;
  while (query.executeStep()) {
    accounts.push_back({query.getColumn(0).getInt64(), query.getColumn(1).getString(), query.getColumn(2).getString(),
                        query.getColumn(3).getInt64()});
  }
  return accounts;
}

std::optional<std::int64_t> stored_account(SQLite::Database& db) {
  SQLite::Statement query(db, "SELECT dashboard_account_id FROM company_profile WHERE id = 1");
  // A profile that does not exist and one without a chosen account both count as no choice.
  if (!query.executeStep() || query.getColumn(0).isNull()) return std::nullopt;
  return query.getColumn(0).getInt64();
}

std::optional<std::int64_t> chosen_account(const std::vector<BankAccountFigure>& banks,
                                           std::initializer_list<std::optional<std::int64_t>> wishes) {
  // The first wish found among the banks wins. With wishes 7 and 3 and banks 3 and 5, the answer
  // is 3. A wish for an account that is no longer listed is passed over without an error, and the
  // first bank by code is the last resort.
  for (const std::optional<std::int64_t>& wish : wishes) {
    const bool listed =
        wish && std::any_of(banks.begin(), banks.end(), [&](const BankAccountFigure& b) { return b.id == *wish; });
    if (listed) return wish;
  }
  if (banks.empty()) return std::nullopt;
  return banks.front().id;
}

// Which entries the recent list reads. Fixed texts; the values are bound.
enum class RecentScope { Company, QuietAccount, BusyAccount };

// Walking the date index back finds a busy account's newest entries within a
// few hundred steps; a quiet account's are found faster through its own lines.
// Busy: lines² > fetched × entries. Only the plan depends on it, so the
// highest entry id stands in for the count, and the lines are counted no
// further than the threshold.
RecentScope recent_scope(SQLite::Database& db, std::optional<std::int64_t> account) {
  if (!account) return RecentScope::Company;
  const std::int64_t entries = db.execAndGet("SELECT COALESCE(MAX(id), 0) FROM transactions").getInt64();
  const auto threshold =
      static_cast<std::int64_t>(std::sqrt(static_cast<double>(RECENT_ENTRIES_FETCHED) * static_cast<double>(entries)));
  return account_line_count(db, *account, threshold) > threshold ? RecentScope::BusyAccount
                                                                 : RecentScope::QuietAccount;
}

const char* recent_condition(RecentScope scope) {
  switch (scope) {
    case RecentScope::QuietAccount:
      // Collects the account's entries through its own lines first, then sorts them by date.
      return " WHERE t.id IN (SELECT transaction_id FROM transaction_lines WHERE account_id = ?2)";
    case RecentScope::BusyAccount:
      // The unary plus keeps SQLite from using an index on account_id here, so each entry is
      // tested through its own lines while the entries are walked by date.
      return " WHERE EXISTS (SELECT 1 FROM transaction_lines l WHERE l.transaction_id = t.id AND +l.account_id = ?2)";
    case RecentScope::Company:
      break;
  }
  return "";
}

// The newest entries (on the account, when one is chosen), each with the sum
// of all of its debits.
Json newest_entries(SQLite::Database& db, std::optional<std::int64_t> account) {
  // The amount is summed over all lines of the entry and not just those on the chosen account, so
  // a split entry shows its full size.
  const std::string sql =
      std::string(R"sql(
    SELECT t.id, t.date, t.description, t.reference, t.property_tag, t.batch_id,
           (SELECT COALESCE(SUM(d.debit), 0) FROM transaction_lines d WHERE d.transaction_id = t.id)
    FROM transactions t)sql") +
      recent_condition(recent_scope(db, account)) + " ORDER BY t.date DESC, t.id DESC LIMIT ?1";
  SQLite::Statement query(db, sql);
  query.bind(1, RECENT_ENTRIES_FETCHED);
  // Parameter 2 is in the SQL only when an account narrows the list. Binding it without one would
  // be an error.
  if (account) query.bind(2, *account);
  Json rows = Json::array();
  while (query.executeStep()) {
    const auto text = [&](int column) {
      return query.getColumn(column).isNull() ? std::string() : query.getColumn(column).getString();
    };
    // bank_delta starts at zero so that the member is present without an account too. recent_rows
    // overwrites it and adds the balance when there is one.
    rows.push_back({{"id", query.getColumn(0).getInt64()},
                    {"date", text(1)},
                    {"description", text(2)},
                    {"reference", text(3)},
                    {"property_tag", text(4)},
                    {"batch_id", query.getColumn(5).isNull() ? Json() : Json(query.getColumn(5).getString())},
                    {"amount", from_cents(query.getColumn(6).getInt64())},
                    {"bank_delta", from_cents(Cents{0})}});
  }
  return rows;
}

Json recent_rows(SQLite::Database& db, const BankAccountFigure* account) {
  Json rows = newest_entries(db, account ? std::optional(account->id) : std::nullopt);
  if (account) {
    std::vector<std::int64_t> ids;
    for (const Json& row : rows) ids.push_back(row["id"].get<std::int64_t>());
    const RunningBalances running = account_running_balances(db, account->id, ids);
    for (Json& row : rows) {
      // at throws when an id is absent, so the running balances have to cover all the ids passed
      // in.
      const RunningBalance& figures = running.at(row["id"].get<std::int64_t>());
      row["bank_delta"] = from_cents(figures.delta);
      row["balance"] = from_cents(figures.balance);
    }
  }
  // The bank figures are filled in before the rows are grouped, so that grouping sees the final
  // amounts. The cut comes after it, because grouping can turn several rows into one and an
  // earlier cut could leave too few.
  Json grouped = group_batch_rows(rows);
  // The size check keeps the start of the range from lying past the end of a short list.
  if (grouped.size() > RECENT_ROWS_SHOWN) grouped.erase(grouped.begin() + RECENT_ROWS_SHOWN, grouped.end());
  return grouped;
}

}  // namespace

Dashboard dashboard(SQLite::Database& db, std::optional<std::int64_t> requested_account, const std::string& today) {
  Dashboard report;
  // For "2024-05-17" the range is "2024-01-01" to "2024-05-17", both included.
  const IncomeExpenses ytd = income_and_expenses(db, today.substr(0, 4) + "-01-01", today);
  report.ytd_income = ytd.income;
  report.ytd_expenses = ytd.expenses;
  report.bank_accounts = bank_accounts(db);
  // The account asked for goes before the stored one.
  report.recent_account_id = chosen_account(report.bank_accounts, {requested_account, stored_account(db)});
  // An empty recent_account_id equals no bank id, so the search ends at end() and recent_rows gets
  // a null pointer. Otherwise the pointer refers into report.bank_accounts, which must not change
  // during that call.
  const auto chosen = std::find_if(report.bank_accounts.begin(), report.bank_accounts.end(),
                                   [&](const BankAccountFigure& bank) { return bank.id == report.recent_account_id; });
  report.recent_transactions = recent_rows(db, chosen == report.bank_accounts.end() ? nullptr : &*chosen);
  report.monthly_data = monthly_figures(db, today);
  return report;
}

Json dashboard_json(const Dashboard& report) {
  Json banks = Json::array();
  for (const BankAccountFigure& bank : report.bank_accounts) {
    banks.push_back({{"id", bank.id}, {"name", bank.name}, {"code", bank.code}, {"balance", from_cents(bank.balance)}});
  }
  Json months = Json::array();
  for (const MonthFigures& month : report.monthly_data) {
    months.push_back({{"month", month.month},
                      {"income", from_cents(month.income)},
                      {"expenses", from_cents(month.expenses)},
                      {"net", from_cents(subtract_cents(month.income, month.expenses))}});
  }
  // The net figures are worked out here and not stored in the report. A missing recent account is
  // sent as null.
  return {{"ytd_income", from_cents(report.ytd_income)},
          {"ytd_expenses", from_cents(report.ytd_expenses)},
          {"ytd_net", from_cents(subtract_cents(report.ytd_income, report.ytd_expenses))},
          {"bank_accounts", std::move(banks)},
          {"recent_account_id", report.recent_account_id ? Json(*report.recent_account_id) : Json()},
          {"recent_transactions", report.recent_transactions},
          {"monthly_data", std::move(months)}};
}

void set_dashboard_account(SQLite::Database& db, std::int64_t account_id) {
  // Applies the same conditions as bank_accounts, so an account accepted here is one that the
  // dashboard can list. If it is deactivated later, chosen_account falls back to another.
  SQLite::Statement bank(db,
                         "SELECT 1 FROM accounts WHERE id = ? AND type = 'asset' AND is_bank = 1 AND is_active = 1");
  bank.bind(1, account_id);
  if (!bank.executeStep()) throw bad_request("Not an active bank account.");
  // Creates the profile row with id 1 when there is none. When it exists, just this one column is
  // changed and the rest of the profile stays as it was.
  SQLite::Statement store(db, R"sql(
    INSERT INTO company_profile (id, dashboard_account_id) VALUES (1, ?)
    ON CONFLICT (id) DO UPDATE SET dashboard_account_id = excluded.dashboard_account_id)sql");
  store.bind(1, account_id);
  store.exec();
}

}  // namespace quilby
