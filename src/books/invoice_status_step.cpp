// The schema step that renames the invoice status 'sent' to 'open'. The status
// sits in the table's CHECK constraint, so the table is rebuilt. Foreign-key
// enforcement cannot be switched off inside init_db's savepoint, and dropping
// the old table would then cascade into its lines and payments: those rows are
// set aside first and put back with their ids, all inside the savepoint.
#include <SQLiteCpp/Statement.h>
#include <spdlog/spdlog.h>

#include "books/corrupt_error.h"
#include "books/schema_parts.h"

namespace quilby::detail {
namespace {

constexpr const char* kRebuilt = "invoices_rebuilt";
constexpr const char* kIndexes[] = {
    "CREATE INDEX IF NOT EXISTS idx_inv_customer ON invoices(customer_id)",
    "CREATE INDEX IF NOT EXISTS idx_inv_status ON invoices(status)",
    "CREATE INDEX IF NOT EXISTS idx_inv_due ON invoices(due_date)",
};

std::vector<std::string> query_texts(SQLite::Database& db, const std::string& sql) {
  std::vector<std::string> texts;
  SQLite::Statement query(db, sql);
  while (query.executeStep()) texts.push_back(query.getColumn(0).getString());
  return texts;
}

std::string joined_columns(const std::vector<std::string>& columns) {
  std::string out;
  for (const auto& column : columns) out += (out.empty() ? "" : ", ") + column;
  return out;
}

// Columns of the old table that its final form still has, in the old order.
std::vector<std::string> kept_columns(SQLite::Database& db) {
  return query_texts(db,
                     "SELECT name FROM pragma_table_info('invoices') WHERE name IN "
                     "(SELECT name FROM pragma_table_info('" + std::string(kRebuilt) +
                         "')) ORDER BY cid");
}

// The tables whose rows point at invoices.
std::vector<std::string> child_tables(SQLite::Database& db) {
  return query_texts(db,
                     "SELECT m.name FROM sqlite_master m WHERE m.type = 'table' AND EXISTS "
                     "(SELECT 1 FROM pragma_foreign_key_list(m.name) f WHERE f.\"table\" = "
                     "'invoices') ORDER BY m.name");
}

std::string set_aside_name(const std::string& child) { return "invoice_rebuild_" + child; }

void refuse_dangling_references(SQLite::Database& db, const std::vector<std::string>& checked) {
  std::vector<std::string> rows;
  for (const auto& table : checked) {
    SQLite::Statement check(db, "PRAGMA foreign_key_check(" + table + ")");
    while (check.executeStep()) {
      rows.push_back("(" + check.getColumn(0).getString() + ", " +
                     check.getColumn(1).getString() + ", " + check.getColumn(2).getString() +
                     ", " + check.getColumn(3).getString() + ")");
    }
  }
  if (rows.empty()) return;
  std::string listing;
  for (std::size_t i = 0; i < rows.size() && i < 5; ++i) listing += (i ? "; " : "") + rows[i];
  throw DatabaseCorruptError("Migrating invoice statuses left dangling references: " + listing +
                             ". The pre-migration backup was kept — restore it rather than "
                             "continuing.");
}

}  // namespace

void invoice_sent_to_open(SQLite::Database& db, const SchemaSetup& setup) {
  const std::string ddl =
      db.execAndGet("SELECT COALESCE((SELECT sql FROM sqlite_master WHERE type = 'table' "
                    "AND name = 'invoices'), '')")
          .getString();
  if (ddl.find("'sent'") == std::string::npos) return;
  if (setup.backup_before_migration) setup.backup_before_migration("pre-schema-v4");

  std::string create = create_table_sql("invoices");
  create.replace(create.find("invoices"), std::string("invoices").size(), kRebuilt);
  db.exec(create);
  const auto columns = kept_columns(db);
  std::string values;
  for (const auto& column : columns) {
    values += (values.empty() ? "" : ", ") +
              (column == "status" ? std::string("CASE status WHEN 'sent' THEN 'open' ELSE status END")
                                  : column);
  }
  db.exec("INSERT INTO " + std::string(kRebuilt) + " (" + joined_columns(columns) + ") SELECT " +
          values + " FROM invoices");

  const auto children = child_tables(db);
  for (const auto& child : children)
    db.exec("CREATE TEMP TABLE " + set_aside_name(child) + " AS SELECT * FROM " + child);
  db.exec("DROP TABLE invoices");
  db.exec("ALTER TABLE " + std::string(kRebuilt) + " RENAME TO invoices");
  // A row that already pointed at no invoice must reach the check below
  // instead of failing its own insert.
  db.exec("PRAGMA defer_foreign_keys = ON");
  for (const auto& child : children) {
    // Rows that pointed at no invoice were not cascaded away; the copy holds them too.
    db.exec("DELETE FROM " + child);
    db.exec("INSERT INTO " + child + " SELECT * FROM temp." + set_aside_name(child));
    db.exec("DROP TABLE temp." + set_aside_name(child));
  }
  for (const char* index : kIndexes) db.exec(index);

  std::vector<std::string> checked = children;
  checked.insert(checked.begin(), "invoices");
  refuse_dangling_references(db, checked);
  db.exec("PRAGMA defer_foreign_keys = OFF");
  if (auto logger = spdlog::get("quilby"))
    logger->info("Schema v4: invoice status 'sent' renamed to 'open'");
}

}  // namespace quilby::detail
