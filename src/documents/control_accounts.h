#pragma once
// The control accounts that documents post against (receivables, payables,
// deposits, loans and the like), resolved afresh at every posting so an
// account whose name or code changed is found again: the active account of
// the class whose lower-cased name holds the keyword (lowest code first),
// else the account with the conventional code when it is of that class,
// else a new one, created in the caller's transaction.

#include <cstdint>
#include <optional>

#include <SQLiteCpp/Database.h>

namespace quilby {

struct ControlAccountRule {
  const char* type;         // account class: asset, liability...
  const char* keyword;      // lower case: "receivable"
  const char* code;         // the conventional code, digits: "1100"
  const char* name;         // of a created account
  const char* description;  // of a created account
};

inline constexpr ControlAccountRule RECEIVABLES_CONTROL{
    "asset", "receivable", "1100", "Accounts Receivable",
    "Amounts owed to you by customers (created automatically for invoicing)"};

// The account found by keyword or code; nullopt where control_account_id
// would create one. For readers that must not write.
std::optional<std::int64_t> find_control_account(SQLite::Database& db, const ControlAccountRule& rule);

// A created account takes the conventional code when it is free, else the
// first free code counting up from it.
std::int64_t control_account_id(SQLite::Database& db, const ControlAccountRule& rule);

}  // namespace quilby
