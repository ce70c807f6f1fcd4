/*
 * Converts request text, body fields and SQLite columns into the forms the ledger code uses, with
 * rows built column by column through column_json.
 */
#include "ledger/value_text.h"

#include "shell/refusal.h"

namespace quilby {

// The result points into the caller's text, which must outlive it. For "  a b " the first kept
// index is 2 and the last 4, so the length is 4 - 2 + 1 = 3.
std::string_view trimmed(std::string_view text) {
  constexpr std::string_view blanks = " \t\r\n\f\v";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

Json column_json(const SQLite::Column& column) {
  if (column.isNull()) return nullptr;
  if (column.isInteger()) return column.getInt64();
  if (column.isFloat()) return column.getDouble();
  return column.getString();
}

std::string column_text(const SQLite::Column& column) { return column.isNull() ? std::string() : column.getString(); }

Json rows_json(SQLite::Statement& query) {
  Json rows = Json::array();
  while (query.executeStep()) rows.push_back(row_json(query));
  return rows;
}

// The statement must already stand on a row. Columns sharing a name collapse into one key holding
// the last value, so joins need aliases.
Json row_json(SQLite::Statement& query) {
  Json row = Json::object();
  for (int i = 0; i < query.getColumnCount(); ++i) row[query.getColumnName(i)] = column_json(query.getColumn(i));
  return row;
}

std::optional<std::int64_t> column_id(const SQLite::Column& column) {
  if (column.isNull()) return std::nullopt;
  return column.getInt64();
}

std::optional<std::string> column_optional_text(const SQLite::Column& column) {
  if (column.isNull()) return std::nullopt;
  return column.getString();
}

// Text is returned untrimmed.
std::string text_field(const Json& body, const char* key, const char* wrong_type) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return {};
  if (!it->is_string()) throw bad_request(wrong_type);
  return it->get<std::string>();
}

}  // namespace quilby
