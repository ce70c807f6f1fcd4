#pragma once
// One account's lines over a period, oldest first, with their net in the
// account's normal direction. Call inside the caller's transaction.

#include <cstdint>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "books/money.h"
#include "statements/account_totals.h"

namespace quilby {

struct DetailLine {
  std::string date;
  std::string description;
  std::string reference;
  std::string property_tag;  // the entry's
  Cents debit = 0;
  Cents credit = 0;
  std::string memo;
};

struct AccountDetail {
  std::int64_t account_id = 0;
  std::string code;
  std::string name;
  std::string type;
  EntryFilter period;
  std::vector<DetailLine> lines;  // by entry date, then entry id
  Cents total = 0;                // debits less credits, negated for credit-normal classes

  bool credit_normal() const;
};

// 404 "Account not found" when the id names no account.
AccountDetail account_detail(SQLite::Database& db, std::int64_t account_id, const EntryFilter& period);

// Takes the report by value: its texts move into the answer.
Json account_detail_json(AccountDetail report);

}  // namespace quilby
