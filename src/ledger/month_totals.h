#pragma once
// Sums of lines read from the running totals per account and month, with only
// the partly covered months at the ends of a range read from the lines. Call
// inside the caller's transaction.

#include <cstdint>
#include <string>
#include <unordered_map>

#include <SQLiteCpp/Database.h>

#include "books/money.h"

namespace quilby {

// Debits less credits per account (accounts without lines left out) over the
// entries dated from `start` to `end`, both included, compared as text: an
// empty start reaches back to the first entry, an empty end matches nothing.
std::unordered_map<std::int64_t, Cents> debits_less_credits_between(SQLite::Database& db, const std::string& start,
                                                                    const std::string& end);

// One account's lines over the same range: how many, and their debits less credits.
struct LineSums {
  std::int64_t count = 0;
  Cents debits_less_credits = 0;
};
LineSums account_sums_between(SQLite::Database& db, std::int64_t account_id, const std::string& start,
                              const std::string& end);

// Debits less credits of one account over every entry, or over the entries dated before `date`.
Cents account_debits_less_credits(SQLite::Database& db, std::int64_t account_id);
Cents account_debits_less_credits_before(SQLite::Database& db, std::int64_t account_id, const std::string& date);

// The account's number of lines.
std::int64_t account_lines(SQLite::Database& db, std::int64_t account_id);

}  // namespace quilby
