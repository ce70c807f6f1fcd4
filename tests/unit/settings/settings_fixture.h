/*
 * Sets up the world the settings tests run in. The constructor makes the scratch folder, points
 * the base directory at it, writes the registry and then creates the schema, and the destructor
 * deletes the folder again. Tests look at the results through registry_name for the registry and
 * query_rows for the database.
 */
#pragma once
// A fresh company database in memory beside a scratch data directory whose
// registry holds two companies, "acme" (the one the tests change) and "beta".

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include <SQLiteCpp/SQLiteCpp.h>

#include "base/json.h"
#include "books/schema.h"
#include "shell/base_dir.h"
#include "vault/registry.h"

namespace quilby::test {

class SettingsTest : public ::testing::Test {
 protected:
  SettingsTest() : db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quilby-settings-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    data_dir = pattern;
    set_base_dir(data_dir);
    write_companies(Json::array({company("acme", "Acme Rentals"), company("beta", "Beta LLC")}));
    configure_connection(db);
    init_db(db);
  }
  ~SettingsTest() override {
    std::error_code ec;
    // The owner's rights come back first, because remove_all cannot empty a folder that a test
    // left read-only. Errors land in ec, so a failed cleanup does not throw out of the destructor.
    std::filesystem::permissions(data_dir, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(data_dir, ec);
  }

  static Json company(const std::string& id, const std::string& name) {
    return {{"id", id}, {"name", name}, {"db", id + ".db"}, {"properties", Json::array()}};
  }

  std::string registry_name(const std::string& id) {
    // An unknown id gives an empty name instead of an error.
    return company_by_id(id).value_or(Json::object()).value("name", "");
  }

  Json query_rows(const std::string& sql) {
    SQLite::Statement query(db, sql);
    Json rows = Json::array();
    while (query.executeStep()) {
      Json row = Json::array();
      for (int i = 0; i < query.getColumnCount(); ++i) {
        const SQLite::Column column = query.getColumn(i);
        // Integers stay numbers and NULL stays null; a REAL comes out as text.
        if (column.isInteger()) {
          row.push_back(column.getInt64());
        } else if (column.isNull()) {
          row.push_back(nullptr);
        } else {
          row.push_back(column.getString());
        }
      }
      rows.push_back(row);
    }
    return rows;
  }

  std::filesystem::path data_dir;
  SQLite::Database db;
};

}  // namespace quilby::test
