/*
 * Reads the audit log and returns its rows as JSON without changing them. The listing leaves out
 * the detail column, which is parsed only when a single row is fetched.
 */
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
  // Text that is not valid JSON is returned as a JSON string, so one odd entry does not make the
  // row unreadable.
  return parsed.is_discarded() ? Json(text) : parsed;
}

}  // namespace

Json list_audit_rows(SQLite::Database& db, const AuditFilter& filter) {
  SQLite::Statement query(db,
                          "SELECT id, ts, action, entity, entity_id, summary FROM audit_log "
                          "WHERE (?1 = '' OR entity = ?1) AND (?2 = '' OR substr(ts, 1, 10) >= ?2) "
                          "AND (?3 = '' OR substr(ts, 1, 10) <= ?3) ORDER BY id DESC LIMIT ?4 OFFSET ?5");
  // An empty value switches its condition off. The numbered parameters are used more than once but
  // bound once. Comparing only the first ten characters of ts makes the end date include that
  // whole day.
  query.bind(1, filter.entity);
  query.bind(2, filter.start);
  query.bind(3, filter.end);
  query.bind(4, filter.limit);
  query.bind(5, filter.offset);
  return rows_json(query);
}

Json audit_entities(SQLite::Database& db) {
  SQLite::Statement query(db, "SELECT DISTINCT entity FROM audit_log WHERE entity IS NOT NULL ORDER BY entity");
  Json names = Json::array();
  while (query.executeStep()) names.push_back(query.getColumn(0).getString());
  return names;
}

std::optional<Json> find_audit_row(SQLite::Database& db, std::int64_t id) {
  SQLite::Statement query(db, "SELECT * FROM audit_log WHERE id = ?");
  query.bind(1, id);
  if (!query.executeStep()) return std::nullopt;
  Json row = Json::object();
  // SELECT * lets a column added to the table appear here without a change.
  for (int i = 0; i < query.getColumnCount(); ++i) {
    const std::string name = query.getColumnName(i);
    row[name] = name == "detail" ? parsed_detail(query.getColumn(i)) : column_json(query.getColumn(i));
  }
  return row;
}

}  // namespace quilby
