// Columns that later versions added to existing tables, in the order they
// were added. A new database gains them the same way, so its column order is
// the same as that of an upgraded one.
#include <string>

#include <SQLiteCpp/Statement.h>

#include "books/schema_parts.h"

namespace quilby::detail {
namespace {

// Each entry becomes an ALTER TABLE ADD COLUMN, so it must meet SQLite's rules for that statement:
// a NOT NULL column needs a default other than NULL, and a column with REFERENCES must default to
// NULL while foreign keys are enforced. Existing rows take the default given here.
constexpr AddedColumn kAddedColumns[] = {
    {"transactions", "property_tag", "TEXT DEFAULT ''"},
    {"transaction_lines", "cleared", "INTEGER DEFAULT 0"},
    {"transaction_lines", "reconciliation_id", "INTEGER DEFAULT NULL"},
    {"transactions", "batch_id", "TEXT DEFAULT NULL"},
    {"accounts", "parent_id", "INTEGER DEFAULT NULL REFERENCES accounts(id)"},
    {"reconciliations", "outstanding_snapshot", "TEXT DEFAULT NULL"},
    {"transactions", "import_fp", "TEXT DEFAULT NULL"},
    {"payees", "role", "TEXT DEFAULT NULL"},
    {"payees", "default_terms", "TEXT DEFAULT ''"},
    {"payees", "contact", "TEXT DEFAULT ''"},
    {"payees", "addr1", "TEXT DEFAULT ''"},
    {"payees", "addr2", "TEXT DEFAULT ''"},
    {"payees", "city", "TEXT DEFAULT ''"},
    {"payees", "state", "TEXT DEFAULT ''"},
    {"payees", "zip", "TEXT DEFAULT ''"},
    {"payees", "country", "TEXT DEFAULT ''"},
    {"payees", "phone", "TEXT DEFAULT ''"},
    {"company_profile", "company_name", "TEXT DEFAULT ''"},
    {"payees", "is_1099", "INTEGER DEFAULT 0"},
    {"payees", "tax_id", "TEXT DEFAULT ''"},
    {"bills", "amount_credited_cents", "INTEGER NOT NULL DEFAULT 0"},
    {"vendor_credits", "applied_cents", "INTEGER NOT NULL DEFAULT 0"},
    {"company_profile", "tax_id", "TEXT DEFAULT ''"},
    {"company_profile", "smtp_host", "TEXT DEFAULT ''"},
    {"company_profile", "smtp_port", "INTEGER DEFAULT 587"},
    {"company_profile", "smtp_security", "TEXT DEFAULT 'tls'"},
    {"company_profile", "smtp_username", "TEXT DEFAULT ''"},
    {"company_profile", "smtp_password", "TEXT DEFAULT ''"},
    {"company_profile", "email_from", "TEXT DEFAULT ''"},
    {"company_profile", "email_from_name", "TEXT DEFAULT ''"},
    {"company_profile", "segment_required", "INTEGER DEFAULT 0"},
    {"accounts", "schedule_e_line", "TEXT DEFAULT ''"},
    {"accounts", "is_bank", "INTEGER DEFAULT 0"},
    {"company_profile", "dashboard_account_id", "INTEGER DEFAULT NULL"},
    {"properties", "address", "TEXT DEFAULT ''"},
    {"properties", "type_code", "INTEGER DEFAULT 1"},
    {"transaction_lines", "segment", "TEXT DEFAULT NULL"},
};

}  // namespace

// The span views a constant array that lives as long as the program, so callers may keep it.
std::span<const AddedColumn> added_columns() { return kAddedColumns; }

bool has_column(SQLite::Database& db, const char* table, const char* column) {
  SQLite::Statement query(db, "SELECT 1 FROM pragma_table_info(?) WHERE name = ?");
  query.bind(1, table);
  query.bind(2, column);
  return query.executeStep();
}

// EXISTS stops at the first row, so a large table costs no more than a small one. A table name
// after FROM cannot be bound and is joined into the SQL, so pass only constant names; a table that
// does not exist throws.
bool has_rows(SQLite::Database& db, const char* table) {
  return db.execAndGet(std::string("SELECT EXISTS (SELECT 1 FROM ") + table + ")").getInt() != 0;
}

// Needs the tables to exist already, which is why init_db runs the table statements first.
void add_missing_columns(SQLite::Database& db) {
  for (const auto& added : kAddedColumns) {
    // ADD COLUMN has no IF NOT EXISTS form and fails on a duplicate name, so this check is what
    // lets the function run again on an upgraded database.
    if (has_column(db, added.table, added.column)) continue;
    // Names and definitions are constants of this file, never outside input.
    db.exec(std::string("ALTER TABLE ") + added.table + " ADD COLUMN " + added.column + " " +
            added.definition);
  }
}

}  // namespace quilby::detail
