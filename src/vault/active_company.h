#pragma once
// The active company: its id in "active_company.txt", read afresh on every
// call. Safe from any thread; written only by the unlock and create pages.

#include <filesystem>
#include <string>

#include "base/json.h"

namespace quilby {

// The trimmed file content; the first registry id when missing or blank.
std::string get_active_id();
// The registry entry with the active id, else the first entry.
Json get_active_company();
std::filesystem::path get_db_path();

void set_active(const std::string& cid);

}  // namespace quilby
