#pragma once
// Security deposits as records beside the ledger: the movement kinds, each
// deposit with its movements and what it still holds, and the liability
// account that carries all of them together. Call inside the caller's
// transaction, under the database lock.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "books/money.h"
#include "documents/control_accounts.h"

namespace quilby {

struct DepositKind {
  std::string_view key;
  std::string_view label;
  int sign;                       // +1 adds to what is held, -1 takes from it
  std::string_view account_type;  // of the entry's other account
  std::string_view account_for;   // that account, as messages name it
  std::string_view description;   // of its entry, before " — {who}"
};

// In the order offered to the user.
inline constexpr std::array<DepositKind, 4> EVENT_KINDS{{
    {"addition", "Additional deposit", 1, "asset", "the account the money went into",
     "Additional security deposit"},
    {"interest", "Interest credited", 1, "expense", "the expense account the interest is charged to",
     "Interest credited on security deposit"},
    {"refund", "Refunded", -1, "asset", "the account the money came out of", "Security deposit refunded"},
    {"keep", "Kept", -1, "income", "the income account the retained amount belongs to", "Security deposit retained"},
}};

const DepositKind* deposit_kind(std::string_view key);

inline constexpr ControlAccountRule DEPOSITS_CONTROL{
    "liability", "security deposit", "2400", "Security Deposits Held",
    "Tenant deposits you are holding. Not income — it is the tenant's money until it is refunded or lawfully kept."};

struct DepositEvent {
  std::int64_t id = 0;
  std::string kind;
  std::string event_date;
  Cents amount = 0;
  std::optional<std::int64_t> account_id;
  std::string account_name;  // '' when the account is gone
  std::string notes;
  std::optional<std::int64_t> txn_id;
};

struct Deposit {
  std::int64_t id = 0;
  std::optional<std::int64_t> tenant_id;
  std::string tenant_name;
  std::string property_tag;
  std::string unit;
  std::string received_on;
  Cents amount = 0;
  std::optional<std::int64_t> held_account_id;
  std::optional<std::string> held_account_name;  // nullopt when the account is gone
  std::string reference;
  std::string notes;
  std::optional<std::int64_t> txn_id;
  std::vector<DepositEvent> events;  // by event date, then id

  Cents held() const;  // amount plus each movement with its sign
  Cents sum_of(std::string_view kind) const;
  std::string status() const { return held() > 0 ? "held" : "closed"; }
  // The name, or "Tenant" when blank, then the unit in parentheses when set.
  std::string who() const;
};

// Every deposit received on or before `through` (all without it), by property
// tag, date received, id, each with its movements dated on or before it.
std::vector<Deposit> load_deposits(SQLite::Database& db, const std::optional<std::string>& through = std::nullopt);
std::optional<Deposit> load_deposit(SQLite::Database& db, std::int64_t id);

Json deposit_json(const Deposit& deposit);
Json deposit_kinds_json();

struct LiabilityAccount {
  std::int64_t id = 0;
  std::string code;
  std::string name;
};

// The deposits liability account as it stands; never creates one.
std::optional<LiabilityAccount> find_deposits_liability(SQLite::Database& db);

// Credits minus debits on the account, of entries dated on or before `as_of` (all without it).
Cents liability_balance(SQLite::Database& db, std::int64_t account_id, const std::optional<std::string>& as_of);

}  // namespace quilby
