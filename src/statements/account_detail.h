#pragma once
// One account's lines over a period, oldest first, with their net in the
// account's normal direction. Call inside the caller's transaction.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "books/money.h"
#include "shell/json_parts.h"
#include "statements/account_totals.h"
#include "statements/entry_runs.h"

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

// The text of account_detail_json a part at a time, so that a long history is
// sent holding one part in memory: an account with few lines in the period
// comes whole, a busy one a run of entries at a time in date order.
class AccountDetailParts {
 public:
  AccountDetailParts(std::int64_t account_id, EntryFilter period, PartSizes sizes = {});
  // Appends the next part; false once the last is out. The first call
  // refuses an unknown account with 404 "Account not found".
  bool next(SQLite::Database& db, std::string& out);

 private:
  std::int64_t account_id_;
  EntryFilter period_;
  PartSizes sizes_;
  std::optional<EntryRuns> runs_;  // set when the lines come a run at a time
  JsonArrayItems items_;
  int sign_ = 1;
  Cents net_ = 0;
  bool started_ = false;
};

}  // namespace quilby
