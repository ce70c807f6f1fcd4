#include "ledger/audit_log.h"

#include <string>

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"

namespace quilby {

namespace {

Json parsed_detail(const SQLite::Column& column) {
  if (column.isNull()) return nullptr;
  const std::string text = column.getString();
  if (text.empty()) return nullptr;
  Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  return parsed.is_discarded() ? Json(text) : parsed;
}

}  // namespace

Json list_audit_rows(SQLite::Database& db, int limit) {
  SQLite::Statement query(db,
                          "SELECT id, ts, action, entity, entity_id, summary FROM audit_log ORDER BY id DESC LIMIT ?");
  query.bind(1, limit);
  return rows_json(query);
}

std::optional<Json> find_audit_row(SQLite::Database& db, std::int64_t id) {
  SQLite::Statement query(db, "SELECT * FROM audit_log WHERE id = ?");
  query.bind(1, id);
  if (!query.executeStep()) return std::nullopt;
  Json row = Json::object();
  for (int i = 0; i < query.getColumnCount(); ++i) {
    const std::string name = query.getColumnName(i);
    row[name] = name == "detail" ? parsed_detail(query.getColumn(i)) : column_json(query.getColumn(i));
  }
  return row;
}

}  // namespace quilby
