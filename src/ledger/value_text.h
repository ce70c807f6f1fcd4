#pragma once
// Small readers shared by the journal files: trimming request text, reading
// text fields of a body and taking SQLite column values as JSON or text. Pure functions, safe from any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include "shell/json.h"

namespace quilby {

// Without leading and trailing blanks (space, tab, line breaks, form feed).
std::string_view trimmed(std::string_view text);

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

// A text field of a request body: absent and null read as ''; any other
// non-text value is refused with `wrong_type`.
std::string text_field(const Json& body, const char* key, const char* wrong_type);

}  // namespace quilby
