#pragma once
// Whether the company requires a Segment on every entry and document it saves,
// and the one check the saving modules run. Call on the caller's connection,
// under the database lock like every use of the working database.

#include <optional>
#include <string>
#include <string_view>

#include <SQLiteCpp/Database.h>

namespace quilby {

inline constexpr const char* SEGMENT_REQUIRED_MSG =
    "A Segment is required for this company. Choose one before saving.";

// False when the profile row is missing or the database predates the flag,
// so a database in the middle of an upgrade never blocks saving.
bool segment_required(SQLite::Database& db);

// SEGMENT_REQUIRED_MSG when `tag` is blank (pass "" for a null tag) and the
// company requires a Segment; nothing otherwise. Callers answer 400 with it.
std::optional<std::string> segment_error(SQLite::Database& db, std::string_view tag);

}  // namespace quilby
