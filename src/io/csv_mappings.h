// The column layouts saved for CSV files, found again by the key of the
// file's header row, and the accounts a CSV file's own account may be.
// Call inside the caller's get_db transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <SQLiteCpp/Database.h>

#include "base/json.h"

namespace quilby {

struct SavedLayout {
  std::int64_t id = 0;
  std::string name;
  Json map;  // the layout object, without `save_as`
};

std::optional<SavedLayout> find_layout(SQLite::Database& db, const std::string& header_key);

// Stores the layout under `name` for the header key, replacing the name and
// layout of one saved before and stamping `updated_at`.
void save_layout(SQLite::Database& db, const std::string& header_key, const std::string& name, Json map);

// `id`, `name`, `header_key`, `updated_at` of every layout, ordered by name.
Json list_layouts(SQLite::Database& db);

// 404 "Saved layout not found." when there is none with that id.
void rename_layout(SQLite::Database& db, std::int64_t id, const std::string& name);
void delete_layout(SQLite::Database& db, std::int64_t id);

// Active bank accounts and liabilities, ordered by code: `id`, `code`, `name`, `type`.
Json column_choices(SQLite::Database& db);

}  // namespace quilby
