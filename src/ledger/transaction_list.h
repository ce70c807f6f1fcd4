#pragma once
// The journal list: the newest entries matching a filter, each batch on the
// page completed, with their lines and, for one account, running balances.
// Call inside the caller's transaction.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "books/money.h"
#include "ledger/list_limit.h"
#include "ledger/running_balance.h"

namespace quilby {

struct TransactionFilter {
  std::optional<std::string> start{};   // dated on or after (text comparison)
  std::optional<std::string> end{};     // dated on or before
  int limit = DEFAULT_LIST_LIMIT;
  std::optional<std::string> search{};  // in the description, reference or a memo (ASCII case folded), or a line amount
  std::optional<std::string> property{};  // has a line whose Segment (its own, else the entry's) equals it
  std::optional<std::int64_t> account_id{};  // has a line on it; adds running balances
  bool untagged_expenses = false;  // an expense line without a Segment of its own or its entry's
};

struct ListedLine {
  std::int64_t id = 0;
  Cents debit = 0;
  Cents credit = 0;
  std::string memo{};
  bool cleared = false;
  std::int64_t account_id = 0;
  std::string account_code{};  // '' when the account row is missing
  std::string account_name{};
  std::string account_type{};
  bool account_is_bank = false;
  std::string segment{};  // the line's own Segment; '' follows the entry's
};

struct ListedTransaction {
  std::int64_t id = 0;
  std::string date{};
  std::string description{};
  std::string reference{};
  std::string notes{};
  std::string property_tag{};
  std::optional<std::string> batch_id{};
  Cents total_amount = 0;  // the entry's debits
  std::vector<ListedLine> lines{};
  std::optional<RunningBalance> running{};  // set when the filter names an account
};

// Newest first (date, then id, descending). A page never shows part of a
// batch: the other members matching the filter join it beyond the limit.
std::vector<ListedTransaction> list_transactions(SQLite::Database& db, const TransactionFilter& filter);

}  // namespace quilby
