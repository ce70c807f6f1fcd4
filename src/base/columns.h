#pragma once
// Taking SQLite column values as JSON, text or optional values, and a
// statement's rows as JSON objects. Pure functions, safe from any thread.

#include <cstdint>
#include <optional>
#include <string>

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include "base/json.h"

namespace quilby {

// NULL as null, integers and reals as numbers, everything else as text.
Json column_json(const SQLite::Column& column);

// NULL as ''.
std::string column_text(const SQLite::Column& column);

// The rows a statement steps through, each an object of every selected
// column by name, in the statement's order.
Json rows_json(SQLite::Statement& query);

// The statement's current row as rows_json gives each row.
Json row_json(SQLite::Statement& query);

// NULL as nothing.
std::optional<std::int64_t> column_id(const SQLite::Column& column);
std::optional<std::string> column_optional_text(const SQLite::Column& column);

}  // namespace quilby
