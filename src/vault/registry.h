#pragma once
// The company registry "companies.json" in the data directory, read afresh on
// every call and replaced atomically. Safe from any thread; writes come only
// from the create, unlock and profile routes.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "base/json.h"

namespace quilby {

inline constexpr std::size_t MAX_COMPANY_NAME = 100;
inline constexpr const char* NAME_NOT_TEXT_MESSAGE =
    "That name contains characters that cannot be read as text (UTF-8 expected).";

std::filesystem::path registry_path();

// The company a data directory without "companies.json" holds: "default", "Quilby", "accounting.db".
Json default_company();

// The registry array; one unsaved "default" company when the file is missing.
// Throws when the file is not a JSON array.
Json load_companies();
std::optional<Json> company_by_id(const std::string& cid);

// A relative `db` is joined to the data directory; an absolute one is kept.
std::filesystem::path db_path_for(const Json& company);

// "encrypted" (<db>.enc exists), "plaintext" (only <db>) or "empty".
std::string db_state(const Json& company);

// Writes "companies.json.tmp", forces it to storage, renames it over the registry.
void write_companies(const Json& companies);

// The id a new company of this name gets among `companies`.
std::string new_company_id(const std::string& name, const Json& companies);

// Appends a company with a fresh id and writes the registry; returns its object.
Json add_company(const std::string& name);

// The refusal sentence of a rename, or nothing when it may go ahead.
std::optional<std::string> rename_company_precheck(const std::string& cid, const std::string& new_name);

// The previous name, or nothing when the trimmed name equals the stored one.
std::optional<std::string> rename_company(const std::string& cid, const std::string& new_name);

// Name rules shared with the create page.
std::string trim_name(const std::string& name);
std::size_t name_length(const std::string& name);  // in characters, not bytes
std::string name_key(const std::string& name);     // trimmed and lower-cased
// A byte below 0x20 or DEL: it would cut or garble the name where it is shown or stored.
bool has_control_character(const std::string& name);
inline constexpr const char* NAME_CONTROL_MESSAGE = "A company name cannot contain control characters.";
std::string name_too_long_message();
std::string duplicate_name_message(const std::string& name);
// A company other than `except_id` whose name has the same key.
bool name_taken(const Json& companies, const std::string& name, const std::string& except_id = {});

}  // namespace quilby
