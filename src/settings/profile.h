#pragma once
// The company profile row (id 1 of company_profile): reading it, checking a
// change to it and saving that change, which also renames the company in the
// registry so the printed name and the picker agree. Use the connection only
// under the database lock; saving also expects the caller to hold it for the
// registry rewrite.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "base/json.h"

namespace quilby {

inline constexpr std::array<std::string_view, 11> PROFILE_TEXT_FIELDS = {
    "company_name", "address1", "address2", "city", "state", "zip",
    "country", "phone", "email", "website", "tax_id"};

// Every column of the row; when it is missing, the text fields and logo
// empty, the default date format and segment_required 0.
Json read_profile(SQLite::Database& db);

// A change that passed every check. Column names are ours, never the client's.
struct ProfileChange {
  std::vector<std::pair<std::string_view, Json>> columns;  // column and the text or integer to store
  std::optional<std::string> rename_to;                    // trimmed and non-empty
};

// The checks in their fixed order; the first that fails throws its 400
// Refusal. `company_id` is the active company, which a non-blank printed name
// renames. Reads the registry; writes nothing.
ProfileChange check_profile_change(const Json& body, const std::string& company_id);

struct ProfileSaved {
  std::optional<std::string> name;          // the rename target, when one was asked
  std::optional<std::string> renamed_from;  // the previous registry name, when it changed
};

// Writes the change with its audit rows on the caller's transaction and
// renames the company. When the registry cannot be rewritten it throws the
// 500 Refusal; after any throw the registry holds its old name and the caller
// must roll its transaction back.
ProfileSaved save_profile_change(SQLite::Database& db, const ProfileChange& change, const std::string& company_id);

}  // namespace quilby
