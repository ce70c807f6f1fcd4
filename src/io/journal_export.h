// The journal and the chart of accounts as CSV text for the downloads. Read
// only; call inside the caller's get_db transaction.
#pragma once

#include <optional>
#include <string>

#include <SQLiteCpp/Database.h>

namespace quilby {

// One record per journal line of the entries dated within [start, end]
// (either bound optional, compared as text), by entry date, entry id, line id.
std::string journal_csv(SQLite::Database& db, const std::optional<std::string>& start,
                        const std::optional<std::string>& end);

// Code, Name, Type, Description of every active account, by code as text.
std::string chart_csv(SQLite::Database& db);

}  // namespace quilby
