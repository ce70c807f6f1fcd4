#pragma once
// The checks of the year-end review, one function each, over one year's
// books as they stand in the accrual ledger. Each finding says what was
// found, why it matters and what to do, and leads to the screens that fix
// it. Reads only; call inside the caller's transaction.

#include <SQLiteCpp/Database.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "books/money.h"

namespace quilby {

// A single expense line at or above this is asked about as a possible improvement.
inline constexpr double DE_MINIMIS_THRESHOLD = 2500.0;
inline constexpr Cents DE_MINIMIS_CENTS = 250'000;
inline constexpr int MOST_IMPROVEMENT_CANDIDATES = 25;

struct FindingLink {
  std::string label;
  std::string href;
};

struct Finding {
  std::string kind;
  std::string what;
  std::string why;
  std::string todo;  // the suggested action, `do` on the page
  std::vector<FindingLink> links{};
  std::optional<int> post_year{};  // offers to post this year's depreciation
  std::string date{};               // the ISO date `what` opens with, '' for none
};

// The income and expense lines of the entries dated in one year, read once
// for every ledger check, with the accounts they are on.
struct YearLedger {
  struct Line {
    std::int64_t id = 0;
    std::int64_t entry = 0;
    std::string date;
    std::string tag;  // '' for none
    std::int64_t account = 0;
    Cents amount = 0;  // debit - credit
  };
  struct Account {
    std::string code, name, type, stored_line;
  };
  int year = 0;
  std::vector<Line> lines;
  std::map<std::int64_t, Account> accounts;  // every income and expense account

  const Account& account_of(const Line& line) const { return accounts.at(line.account); }
};

YearLedger read_year_ledger(SQLite::Database& db, int year);

namespace review_checks {

bool has_entries(SQLite::Database& db, int year);
std::vector<Finding> missing_rent(const YearLedger& ledger);
std::optional<Finding> no_property(const YearLedger& ledger);
std::vector<Finding> repair_or_improvement(SQLite::Database& db, const YearLedger& ledger);
std::optional<Finding> no_depreciation(SQLite::Database& db, const YearLedger& ledger);
std::optional<Finding> depreciation_not_posted(SQLite::Database& db, int year);
std::optional<Finding> line_not_set(const YearLedger& ledger);
std::optional<Finding> days_not_recorded(SQLite::Database& db, int year);

}  // namespace review_checks

}  // namespace quilby
