// The pieces init_db assembles: table and index statements per group of
// tables, the closing-date triggers, the column-upgrade list and the seeds.
// Internal to the books schema.
#pragma once

#include <span>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "books/schema.h"

namespace quilby::detail {

// CREATE ... IF NOT EXISTS statements of one group of tables.
struct SchemaGroup {
  std::span<const char* const> tables;   // each table in its first definition
  std::span<const char* const> indexes;
};

SchemaGroup ledger_schema();     // the ledger, settings and log tables
SchemaGroup document_schema();   // receivables and payables documents
SchemaGroup record_schema();     // rental records

std::span<const char* const> indexes_after_steps();

// The CREATE statement of one table of any group, for rebuilding it.
std::string create_table_sql(const std::string& table);

struct TriggerStatement {
  std::string name;
  std::string sql;  // CREATE TRIGGER IF NOT EXISTS ...
};
std::vector<TriggerStatement> closing_triggers();

// A column added to an existing table when its column list lacks it.
struct AddedColumn {
  const char* table;
  const char* column;
  const char* definition;
};
std::span<const AddedColumn> added_columns();
void add_missing_columns(SQLite::Database& db);

// The numbered schema steps the database has not had yet, each recorded in user_version.
void run_schema_steps(SQLite::Database& db, const SchemaSetup& setup);
// Step 4: the invoice status 'sent' becomes 'open' (rebuilds invoices).
void invoice_sent_to_open(SQLite::Database& db, const SchemaSetup& setup);

// Creates the running totals when missing and rebuilds them when out of step.
void keep_account_month_totals(SQLite::Database& db, bool by_month);
// Creates the texts a journal search looks in when they are missing.
void keep_search_texts(SQLite::Database& db);

void seed_properties(SQLite::Database& db, const std::vector<std::string>& names);
void seed_accounts(SQLite::Database& db);

// `table` is always one of our own table names, never outside input.
bool has_column(SQLite::Database& db, const char* table, const char* column);
bool has_rows(SQLite::Database& db, const char* table);

}  // namespace quilby::detail
