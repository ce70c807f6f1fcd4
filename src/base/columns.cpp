/*
 * Converts SQLite values by their storage class, testing for NULL first because the getters would
 * turn it into 0 or empty text. rows_json steps the statement and has row_json build each object;
 * no rows give an empty array.
 */
#include "base/columns.h"

namespace quilby {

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

Json row_json(SQLite::Statement& query) {
  Json row = Json::object();
  // Columns with the same name share one key and the last value wins, so joined columns need
  // aliases.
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

}  // namespace quilby
