// Finding or creating the accounts an import names, as colon-separated
// parent:child chains, with the next free account code of a class. Call under
// the database lock, inside the caller's transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <SQLiteCpp/Database.h>

namespace quilby {

// A code not yet used for the class: prefix·1000 + 10, + 20, … up to + 990,
// then prefix·1000 + 1, + 2, …; refuses (400) when all of prefix·1000 + 1 to
// + 999 are taken.
std::string next_available_code(SQLite::Database& db, std::string_view type);

// The id of the chain's last account, creating each missing level under its
// parent with the given class; nullopt when the name has no non-empty part.
// Refuses (400) a type that is not one of the five account classes.
std::optional<std::int64_t> ensure_account_chain(SQLite::Database& db, std::string_view name,
                                                 std::string_view type);

}  // namespace quilby
