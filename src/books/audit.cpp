/*
 * Adds one audit_log row per call, after making the detail fit for JSON text. It opens no
 * transaction of its own, so the row is kept or rolled back with the one the caller has open.
 */
#include "books/audit.h"

#include <cmath>

#include <SQLiteCpp/Statement.h>

namespace quilby {
namespace {

// JSON has no NaN or infinity; keep them readable instead of turning them into null.
Json storable(const Json& value) {
  if (value.is_number_float()) {
    const double number = value.get<double>();
    if (std::isnan(number)) return "NaN";
    if (std::isinf(number)) return number > 0 ? "Infinity" : "-Infinity";
    return value;
  }
  if (value.is_structured()) {
    // Works on a copy, since the caller's value is const, and recurses to reach numbers at any
    // depth.
    Json copy = value;
    for (auto& item : copy) item = storable(item);
    return copy;
  }
  return value;
}

}  // namespace

void audit(SQLite::Database& db, const std::string& action, const std::string& entity,
           std::optional<std::int64_t> entity_id, const std::string& summary,
           const Json& detail) {
  SQLite::Statement insert(
      db, "INSERT INTO audit_log (action, entity, entity_id, summary, detail) "
          "VALUES (?, ?, ?, ?, ?)");
  insert.bind(1, action);
  insert.bind(2, entity);
  if (entity_id) {
    insert.bind(3, static_cast<int64_t>(*entity_id));
  } else {
    // Binding without a value stores NULL.
    insert.bind(3);
  }
  insert.bind(4, summary);
  // A null detail becomes an empty string, not "null"; invalid UTF-8 is replaced instead of making
  // dump throw.
  insert.bind(5, detail.is_null()
                     ? std::string()
                     : storable(detail).dump(-1, ' ', false, Json::error_handler_t::replace));
  insert.exec();
}

}  // namespace quilby
