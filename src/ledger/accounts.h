#pragma once
// The chart of accounts: the five classes and their normal balances, and the
// list, create, change and retire operations on the accounts table. Functions
// take the caller's connection and run inside the caller's transaction.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "books/money.h"

namespace quilby {

inline constexpr std::array<std::string_view, 5> ACCOUNT_TYPES{"asset", "liability", "equity", "income", "expense"};

// The name that bookkeeping exports put in place of an account on a split row.
inline constexpr std::string_view SPLIT_ACCOUNT_NAME = "-SPLIT-";

bool is_account_type(std::string_view type);
// +1 for debit-normal classes (asset, expense, and any unknown type), -1 for the others.
int normal_sign(std::string_view type);
// Only asset accounts may carry the bank flag.
bool may_be_bank(std::string_view type);

struct Account {
  std::int64_t id = 0;
  std::string code;
  std::string name;
  std::string type;
  std::string description;
  bool is_active = true;
  std::string created_at;
  std::optional<std::int64_t> parent_id;
  std::string schedule_e_line;
  bool is_bank = false;
};

// What a create or change request carries. Code, name and description are
// stored as given; blanks are trimmed only to test for emptiness.
struct AccountInput {
  std::string code;
  std::string name;
  std::string type;
  std::string description;
  std::optional<std::int64_t> parent_id;       // nullopt: top level
  std::optional<bool> is_bank;                  // nullopt: absent (create: false; change: keep)
  std::optional<std::string> schedule_e_line;   // change only; nullopt: keep the stored line
};

// Active accounts except the split marker, ordered by code as text.
std::vector<Account> list_accounts(SQLite::Database& db);
std::optional<Account> find_account(SQLite::Database& db, std::int64_t id);

// Each refuses with a 400 sentence for invalid input or a duplicate code;
// update_account refuses an id that names no account with 404.
void create_account(SQLite::Database& db, const AccountInput& input);
void update_account(SQLite::Database& db, std::int64_t id, const AccountInput& input);
// Marks an account without lines inactive; one with lines is refused (400).
// An id that names no account is not an error.
void retire_account(SQLite::Database& db, std::int64_t id);

struct CheckInfo {
  Cents balance = 0;      // over every line, future-dated ones included
  std::string next_check; // "" when no payment carries a usable number
};

// For the check-writing screen; 404 when the id names no account.
CheckInfo account_check_info(SQLite::Database& db, std::int64_t id);

}  // namespace quilby
