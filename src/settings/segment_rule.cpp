/*
 * Decides whether a save must stop for want of a Segment, reading the company's flag afresh on
 * each check that needs it.
 */
#include "settings/segment_rule.h"

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

namespace quilby {

bool segment_required(SQLite::Database& db) {
  try {
    SQLite::Statement query(db, "SELECT segment_required FROM company_profile WHERE id = 1");
    return query.executeStep() && query.getColumn(0).getInt64() != 0;
  } catch (const SQLite::Exception&) {
    return false;
  }
}

std::optional<std::string> segment_error(SQLite::Database& db, std::string_view tag) {
  // A tag with any non-blank character passes without a query.
  if (tag.find_first_not_of(" \t\r\n\f\v") != std::string_view::npos) return std::nullopt;
  if (!segment_required(db)) return std::nullopt;
  return std::string(SEGMENT_REQUIRED_MSG);
}

}  // namespace quilby
