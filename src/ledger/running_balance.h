#pragma once
// Account balances with the normal-balance sign (debits minus credits, negated
// for liability, equity and income), computed inside SQLite so no request
// loads an account's lines into memory. Call inside the caller's transaction.

#include <cstdint>
#include <span>
#include <unordered_map>

#include <SQLiteCpp/Database.h>

#include "books/money.h"

namespace quilby {

struct RunningBalance {
  Cents delta = 0;    // the entry's effect on the account (all its lines there summed)
  Cents balance = 0;  // the account's balance after the entry
};

// Keyed by transaction id.
using RunningBalances = std::unordered_map<std::int64_t, RunningBalance>;

// Every entry with a line on the account, in date then id order over its whole history.
RunningBalances account_running_balances(SQLite::Database& db, std::int64_t account_id);

// The same figures for just the listed entries (a page of a list), still over
// the whole history; an entry without a line on the account is left out.
RunningBalances account_running_balances(SQLite::Database& db, std::int64_t account_id,
                                         std::span<const std::int64_t> transaction_ids);

// The account's number of lines, counted no further than `limit` + 1: enough
// to choose how to read an account without counting a busy one's history.
std::int64_t account_line_count(SQLite::Database& db, std::int64_t account_id, std::int64_t limit);

// The balance over all of the account's lines; 0 for an account without lines.
Cents account_balance(SQLite::Database& db, std::int64_t account_id);

// The balance of every account that has lines, keyed by account id.
std::unordered_map<std::int64_t, Cents> account_balances(SQLite::Database& db);

}  // namespace quilby
