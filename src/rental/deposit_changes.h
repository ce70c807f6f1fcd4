#pragma once
// Receiving, editing and deleting security deposits and their movements.
// Every movement posts one balanced entry against the deposits liability
// account through post_entry. Call inside the caller's transaction (get_db):
// each checks before its first write, and a refusal after it rolls all back.

#include <cstdint>
#include <optional>
#include <string>

#include <SQLiteCpp/Database.h>

#include "books/money.h"
#include "rental/deposits.h"

namespace quilby {

// A receipt whose body already passed the checks that need no database.
struct DepositInput {
  std::string received_on;  // canonical
  Cents amount = 0;         // above 0
  std::string tenant_name;  // not blank
  std::optional<std::int64_t> tenant_id;
  std::string property_tag;
  std::string unit;
  std::int64_t held_account_id = 0;
  std::string reference;
  std::string notes;
};

struct DepositEdit {
  std::string tenant_name;  // blank keeps the stored name
  std::string unit;
  std::string reference;
  std::string notes;
};

struct EventInput {
  const DepositKind* kind = nullptr;
  std::string event_date;  // canonical
  Cents amount = 0;        // above 0
  std::optional<std::int64_t> account_id;  // nullopt: not a whole number
  std::string notes;
};

struct Receipt {
  std::int64_t id = 0;
  std::int64_t txn_id = 0;
};

Receipt receive_deposit(SQLite::Database& db, const DepositInput& input);
void edit_deposit(SQLite::Database& db, std::int64_t id, const DepositEdit& edit);
void delete_deposit(SQLite::Database& db, std::int64_t id);
// Answers the movement's id.
std::int64_t add_deposit_event(SQLite::Database& db, std::int64_t deposit_id, const EventInput& input);
void remove_deposit_event(SQLite::Database& db, std::int64_t deposit_id, std::int64_t event_id);

}  // namespace quilby
