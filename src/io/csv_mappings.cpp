/*
 * Keeps CSV column layouts in csv_mappings, one for each header key, with the layout itself stored
 * as JSON text. Saving and looking up go by the header key, while renaming and deleting go by the
 * row id that the list and the lookup give out. A separate query offers the accounts that can
 * stand for the file itself.
 */
#include "io/csv_mappings.h"

#include <SQLiteCpp/Statement.h>

#include "base/refusal.h"
#include "books/dates.h"

namespace quilby {

std::optional<SavedLayout> find_layout(SQLite::Database& db, const std::string& header_key) {
  SQLite::Statement query(db, "SELECT id, name, mapping_json FROM csv_mappings WHERE header_key = ?");
  query.bind(1, header_key);
  if (!query.executeStep()) return std::nullopt;
  // With exceptions turned off, unreadable text parses to a discarded value, which is not an
  // object and so falls into the check below.
  Json map = Json::parse(query.getColumn(2).getString(), nullptr, false);
  if (!map.is_object()) map = Json::object();  // a damaged row still shows its name
  return SavedLayout{query.getColumn(0).getInt64(), query.getColumn(1).getString(), std::move(map)};
}

// The map must be a JSON object, as erase by key throws on other types. It is taken by value, so
// dropping the key leaves the caller's object alone.
void save_layout(SQLite::Database& db, const std::string& header_key, const std::string& name, Json map) {
  map.erase("save_as");
  // The conflict clause relies on header_key being unique in the table. Saving again for the same
  // header updates the row in place, so its id stays valid for renaming and deleting.
  SQLite::Statement upsert(db,
                           "INSERT INTO csv_mappings (name, header_key, mapping_json, updated_at) VALUES (?, ?, ?, ?) "
                           "ON CONFLICT(header_key) DO UPDATE SET name = excluded.name, "
                           "mapping_json = excluded.mapping_json, updated_at = excluded.updated_at");
  upsert.bind(1, name);
  upsert.bind(2, header_key);
  upsert.bind(3, map.dump());
  upsert.bind(4, utc_timestamp());
  upsert.exec();
}

Json list_layouts(SQLite::Database& db) {
  SQLite::Statement query(db, "SELECT id, name, header_key, updated_at FROM csv_mappings ORDER BY name, id");
  Json out = Json::array();
  while (query.executeStep()) {
    out.push_back({{"id", query.getColumn(0).getInt64()},
                   {"name", query.getColumn(1).getString()},
                   {"header_key", query.getColumn(2).getString()},
                   {"updated_at", query.getColumn(3).getString()}});
  }
  return out;
}

void rename_layout(SQLite::Database& db, std::int64_t id, const std::string& name) {
  SQLite::Statement update(db, "UPDATE csv_mappings SET name = ?, updated_at = ? WHERE id = ?");
  update.bind(1, name);
  update.bind(2, utc_timestamp());
  update.bind(3, id);
  // SQLite counts matched rows even when the new name equals the old one, so zero means that no
  // row has this id.
  if (update.exec() == 0) throw not_found("Saved layout not found.");
}

// An id that is not there is no error, unlike in renaming: deleting twice ends the same way.
void delete_layout(SQLite::Database& db, std::int64_t id) {
  SQLite::Statement remove(db, "DELETE FROM csv_mappings WHERE id = ?");
  remove.bind(1, id);
  remove.exec();
}

Json column_choices(SQLite::Database& db) {
  SQLite::Statement query(db,
                          "SELECT id, code, name, type FROM accounts WHERE is_active = 1 AND "
                          "((type = 'asset' AND is_bank = 1) OR type = 'liability') ORDER BY code");
  Json out = Json::array();
  while (query.executeStep()) {
    out.push_back({{"id", query.getColumn(0).getInt64()},
                   {"code", query.getColumn(1).getString()},
                   {"name", query.getColumn(2).getString()},
                   {"type", query.getColumn(3).getString()}});
  }
  return out;
}

}  // namespace quilby
