// The company database: creating and upgrading its schema and seeding the rows
// every company starts with. Call only under the database lock, on the working
// connection of the company being opened.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

namespace quilby {

// user_version of a database made or upgraded by this version: the last schema step.
inline constexpr int SCHEMA_VERSION = 6;

// Marks bank and cash accounts: asset accounts numbered 1000-1099 whose names do
// not suggest a loan, receivable or advance. It never clears a flag.
inline constexpr char BANK_FLAG_DEFAULT_SQL[] =
    "UPDATE accounts SET is_bank = 1 "
    "WHERE type = 'asset' AND code GLOB '[0-9]*' "
    "AND CAST(code AS INTEGER) BETWEEN 1000 AND 1099 "
    "AND instr(lower(name), 'loan') = 0 AND instr(lower(name), 'receivable') = 0 "
    "AND instr(lower(name), 'due from') = 0 AND instr(lower(name), 'note') = 0 "
    "AND instr(lower(name), 'advance') = 0 AND COALESCE(is_bank, 0) <> 1";

// What the opening of a company supplies beyond the connection.
struct SchemaSetup {
  // The company's `properties` list from the registry; seeds an empty table.
  std::vector<std::string> registry_properties;
  // Takes an encrypted backup with the given tag before a step rewrites data;
  // throws when it cannot. Empty when there is no encrypted file yet.
  std::function<void(const std::string& tag)> backup_before_migration;
  // The running totals are compared with the lines month by month, not only
  // account by account, and rebuilt when they differ.
  bool compare_totals_by_month = false;
};

// The settings every connection to a company database needs, right after opening.
void configure_connection(SQLite::Database& db);

// Creates what is missing, upgrades older layouts and seeds empty tables, all or
// nothing. Running it again changes nothing. Throws on any failure.
void init_db(SQLite::Database& db, const SchemaSetup& setup = {});

// The running totals per account and month (account_month_totals), derived
// from the lines: rebuilt from scratch, and compared with the lines month by month.
void rebuild_account_month_totals(SQLite::Database& db);
bool account_month_totals_in_step(SQLite::Database& db);
// The starting chart "Rental property" in place of the default one, for books
// that have no entries or payees yet (false, and nothing changed, otherwise).
bool use_rental_chart(SQLite::Database& db);

}  // namespace quilby
