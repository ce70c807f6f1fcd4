#pragma once
// Payees: the customers, vendors and other names money goes to or comes from.
// Retiring one only marks it inactive, so its name stays taken. Functions take
// the caller's connection and run inside the caller's transaction.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "base/json.h"

namespace quilby {

// The contact fields, in the order the payee forms show them.
inline constexpr std::array<std::string_view, 9> PAYEE_ADDRESS_FIELDS{
    "contact", "addr1", "addr2", "city", "state", "zip", "country", "phone", "tax_id"};

inline constexpr std::array<std::string_view, 3> PAYEE_ROLES{"customer", "vendor", "both"};

// The role stored for a requested one: exactly a known role, else none.
std::optional<std::string> payee_role(const Json& requested);

// Values in the order of PAYEE_ADDRESS_FIELDS.
using PayeeAddress = std::array<std::string, PAYEE_ADDRESS_FIELDS.size()>;

// Everything a create or change writes.
struct PayeeInput {
  std::string name;                               // trimmed
  std::optional<std::int64_t> default_account_id;
  std::string notes;
  PayeeAddress address;                           // each trimmed
  bool is_1099 = false;
  std::optional<std::string> role;
};

struct Payee {
  std::int64_t id = 0;
  std::string name;
  std::optional<std::int64_t> default_account_id;
  std::string notes;
  bool is_active = true;
  std::optional<std::string> role;
  std::string default_terms;
  PayeeAddress address;
  bool is_1099 = false;
  std::optional<std::string> default_account_code;  // of the default account, when there is one
  std::optional<std::string> default_account_name;
};

// The create and change body read into native values: a field of the wrong
// type is a 400 sentence; absent fields take their empty values.
PayeeInput payee_input(const Json& body);

// Active payees ordered by name without regard to letter case.
std::vector<Payee> list_payees(SQLite::Database& db);
std::optional<Payee> find_payee(SQLite::Database& db, std::int64_t id);

// Each writes its audit row. 400 for an empty name, a name any other payee
// holds (retired ones included) or a default account that does not exist;
// update_payee answers 404 for an id that names no payee.
std::int64_t create_payee(SQLite::Database& db, const PayeeInput& input);
void update_payee(SQLite::Database& db, std::int64_t id, const PayeeInput& input);
// Marks the payee inactive; an id that names none still leaves an audit row.
void retire_payee(SQLite::Database& db, std::int64_t id);

}  // namespace quilby
