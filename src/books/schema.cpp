/*
 * Brings a company database to the current schema inside one savepoint. init_db creates tables
 * first, then adds missing columns, then builds indexes and triggers that may name those columns;
 * only then do the numbered steps convert old rows, followed by the remaining indexes, the derived
 * totals and search texts, and the seed rows. An exception at any point unwinds through Savepoint,
 * which undoes everything.
 */
#include "books/schema.h"

#include <SQLiteCpp/Statement.h>

#include "books/schema_parts.h"

namespace quilby {
namespace detail {
namespace {

constexpr SchemaGroup (*kGroups[])() = {ledger_schema, document_schema, record_schema};

// All of init_db or none of it, whether or not the caller has a transaction open.
class Savepoint {
 public:
  explicit Savepoint(SQLite::Database& db) : db_(db) { db_.exec("SAVEPOINT init_db"); }
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;
  ~Savepoint() {
    if (released_) return;
    try {
      // ROLLBACK TO undoes the work but leaves the savepoint open; RELEASE then removes it.
      db_.exec("ROLLBACK TO init_db");
      db_.exec("RELEASE init_db");
    } catch (...) {
      // The original failure is already on its way to the caller.
    }
  }
  void release() {
    db_.exec("RELEASE init_db");
    // Set only after RELEASE succeeds, so a failed release is still rolled back.
    released_ = true;
  }

 private:
  SQLite::Database& db_;
  bool released_ = false;
};

}  // namespace

std::string create_table_sql(const std::string& table) {
  // The closing " (" stops a table name from matching a longer one that begins with it.
  const std::string prefix = "CREATE TABLE IF NOT EXISTS " + table + " (";
  for (const auto group : kGroups) {
    for (const char* statement : group().tables) {
      if (std::string_view(statement).starts_with(prefix)) return statement;
    }
  }
  throw std::logic_error("no table definition for " + table);
}

}  // namespace detail

// SQLite keeps this setting per connection and ignores changes to it inside a transaction.
void configure_connection(SQLite::Database& db) { db.exec("PRAGMA foreign_keys = ON"); }

void init_db(SQLite::Database& db, const SchemaSetup& setup) {
  using namespace detail;
  Savepoint savepoint(db);
  for (const auto group : kGroups)
    for (const char* statement : group().tables) db.exec(statement);
  add_missing_columns(db);
  for (const auto group : kGroups)
    for (const char* statement : group().indexes) db.exec(statement);
  db.exec("INSERT OR IGNORE INTO book_close (id, closed_through) VALUES (1, '')");
  for (const auto& trigger : closing_triggers()) db.exec(trigger.sql);
  run_schema_steps(db, setup);
  for (const char* statement : indexes_after_steps()) db.exec(statement);
  keep_account_month_totals(db, setup.compare_totals_by_month);
  keep_search_texts(db);
  seed_properties(db, setup.registry_properties);
  seed_accounts(db);
  savepoint.release();
}

}  // namespace quilby
