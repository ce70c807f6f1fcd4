#pragma once
// The one aggregate the statements are built on: every account with the sum of
// its lines on the entries a filter selects, computed by SQLite (GROUP BY
// account). Call inside the caller's transaction.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "books/money.h"

namespace quilby {

// Entries dated from `start` to `end`, both included, compared as text: an
// empty start reaches back to the first entry, an empty end matches nothing.
// A non-empty `property` keeps only entries whose property_tag equals it.
struct EntryFilter {
  std::string start;
  std::string end;
  std::string property;
};

struct AccountTotal {
  std::int64_t id = 0;
  std::string code;
  std::string name;
  std::string type;
  bool is_active = true;
  Cents debits_less_credits = 0;  // 0 for an account without selected lines

  // The total with the class's normal-balance sign.
  Cents balance() const;
};

// Every account, active or not, ordered by code as text.
std::vector<AccountTotal> account_totals(SQLite::Database& db, const EntryFilter& filter);

// The same list over sums worked out elsewhere (debits less credits per account
// id, accounts left out counting 0), as the cash-basis statements are.
std::vector<AccountTotal> account_totals(SQLite::Database& db,
                                         const std::unordered_map<std::int64_t, Cents>& debits_less_credits);

// A statement line: an account and its balance in the normal direction.
struct AccountFigure {
  std::int64_t id = 0;
  std::string code;
  std::string name;
  Cents balance = 0;
};

// The active accounts of one class, in the order given, and the sum of their balances.
struct ClassFigures {
  std::vector<AccountFigure> accounts;
  Cents total = 0;
};
ClassFigures active_of_class(const std::vector<AccountTotal>& totals, const std::string& type);

// [{id, code, name, balance}] with the balance in currency units.
Json figures_json(const std::vector<AccountFigure>& figures);

}  // namespace quilby
