#pragma once
// The dashboard: this year's income and expenses, the bank balances, the
// newest entries of one bank account (batches as one row) and six months of
// figures; and the company's stored choice of that account. Call inside the
// caller's transaction.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "books/money.h"

namespace quilby {

// Entries fetched for the recent list before batches collapse, and rows kept after.
inline constexpr int RECENT_ENTRIES_FETCHED = 200;
inline constexpr std::size_t RECENT_ROWS_SHOWN = 10;

struct BankAccountFigure {
  std::int64_t id = 0;
  std::string name;
  std::string code;
  Cents balance = 0;  // over every line, future-dated ones included
};

struct MonthFigures {
  std::string month;  // Jan to Dec
  Cents income = 0;
  Cents expenses = 0;
};

struct Dashboard {
  Cents ytd_income = 0;
  Cents ytd_expenses = 0;
  std::vector<BankAccountFigure> bank_accounts;  // active asset accounts flagged as bank, by code
  std::optional<std::int64_t> recent_account_id;
  Json recent_transactions = Json::array();      // at most RECENT_ROWS_SHOWN rows, newest first
  std::vector<MonthFigures> monthly_data;        // six calendar months ending with today's, oldest first
};

// `requested_account` is the query's choice; it, then the stored choice, is
// used only when it names one of the bank accounts, else the first of them.
// `today` is canonical ISO text on the user's calendar.
Dashboard dashboard(SQLite::Database& db, std::optional<std::int64_t> requested_account, const std::string& today);

Json dashboard_json(const Dashboard& report);

// Stores the account in company_profile row 1, creating the row if missing;
// 400 "Not an active bank account." unless it is an active asset account
// flagged as bank. Writes no audit row.
void set_dashboard_account(SQLite::Database& db, std::int64_t account_id);

}  // namespace quilby
