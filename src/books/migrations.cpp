// The numbered schema steps. Each runs once, in order, and is recorded by
// setting user_version to its number right after its work; init_db keeps them
// inside its savepoint, so a failed step leaves the database as it was.
#include <SQLiteCpp/Statement.h>
#include <spdlog/spdlog.h>

#include "books/corrupt_error.h"
#include "books/dates.h"
#include "books/schema_parts.h"

namespace quilby::detail {
namespace {

void backup(const SchemaSetup& setup, const std::string& tag) {
  if (setup.backup_before_migration) setup.backup_before_migration(tag);
}

// Step 1: amounts were once stored as currency units in floating point.
void money_to_cents(SQLite::Database& db, const SchemaSetup& setup) {
  if (!has_rows(db, "transaction_lines")) return;
  backup(setup, "pre-cents-migration");
  db.exec(
      "UPDATE transaction_lines SET debit = CAST(ROUND(debit * 100) AS INTEGER), "
      "credit = CAST(ROUND(credit * 100) AS INTEGER)");
}

// Step 2: reconciliation balances were once currency units too.
void reconciliation_amounts_to_cents(SQLite::Database& db, const SchemaSetup& setup) {
  if (!has_column(db, "reconciliations", "statement_balance")) return;
  backup(setup, "pre-schema-v2");
  // Nothing refers to reconciliations by foreign key, so a rename is safe.
  db.exec("ALTER TABLE reconciliations RENAME TO reconciliations_before_cents");
  db.exec(create_table_sql("reconciliations"));
  const std::string snapshot = has_column(db, "reconciliations_before_cents",
                                          "outstanding_snapshot") ? "outstanding_snapshot" : "NULL";
  const std::string created = has_column(db, "reconciliations_before_cents", "created_at")
                                  ? "created_at" : "datetime('now')";
  db.exec(
      "INSERT INTO reconciliations (id, account_id, statement_date, statement_balance_cents, "
      "beginning_balance_cents, cleared_balance_cents, outstanding_snapshot, "
      "bank_posted_snapshot, created_at) "
      "SELECT id, account_id, statement_date, CAST(ROUND(statement_balance * 100) AS INTEGER), "
      "CAST(ROUND(beginning_balance * 100) AS INTEGER), "
      "CAST(ROUND(cleared_balance * 100) AS INTEGER), " + snapshot + ", NULL, " + created +
      " FROM reconciliations_before_cents");
  db.exec("DROP TABLE reconciliations_before_cents");
}

// Step 3: older versions stored dates as typed. A date that cannot be read is
// never guessed at: the user restores a backup or corrects it by hand.
void canonical_dates(SQLite::Database& db, const SchemaSetup& setup) {
  struct Rewrite {
    const char* table;
    const char* column;
    std::int64_t id;
    std::string canonical;
  };
  constexpr std::pair<const char*, const char*> kDateColumns[] = {
      {"transactions", "date"}, {"reconciliations", "statement_date"}};
  std::vector<Rewrite> rewrites;
  std::vector<std::string> bad;
  for (const auto& [table, column] : kDateColumns) {
    SQLite::Statement query(db, std::string("SELECT id, ") + column + " FROM " + table +
                                    " ORDER BY id");
    while (query.executeStep()) {
      const std::int64_t id = query.getColumn(0).getInt64();
      const std::string value = query.getColumn(1).getString();
      const auto first = value.find_first_not_of(" \t\r\n");
      const auto last = value.find_last_not_of(" \t\r\n");
      const auto parsed = parse_iso_date(
          first == std::string::npos ? std::string() : value.substr(first, last - first + 1));
      if (!parsed) {
        bad.push_back(std::string(table) + " id=" + std::to_string(id) + ": '" + value + "'");
      } else if (*parsed != value) {
        rewrites.push_back({table, column, id, *parsed});
      }
    }
  }
  if (!bad.empty()) {
    std::string listing;
    for (std::size_t i = 0; i < bad.size() && i < 10; ++i) listing += (i ? "; " : "") + bad[i];
    if (bad.size() > 10) listing += " (+" + std::to_string(bad.size() - 10) + " more)";
    throw DatabaseCorruptError(
        "This database contains dates that cannot be understood: " + listing +
        ". Restore a backup or correct these records with a SQLite tool before unlocking — "
        "Quilby will not guess replacement dates.");
  }
  if (rewrites.empty()) return;
  backup(setup, "pre-schema-v3");
  if (auto logger = spdlog::get("quilby"))
    logger->info("Schema v3: normalized {} legacy date value(s)", rewrites.size());
  for (const auto& rewrite : rewrites) {
    SQLite::Statement update(db, std::string("UPDATE ") + rewrite.table + " SET " +
                                     rewrite.column + " = ? WHERE id = ?");
    update.bind(1, rewrite.canonical);
    update.bind(2, static_cast<int64_t>(rewrite.id));
    update.exec();
  }
}

void ensure_profile_row(SQLite::Database& db, const SchemaSetup&) {
  db.exec("INSERT OR IGNORE INTO company_profile (id) VALUES (1)");
}

void mark_bank_accounts(SQLite::Database& db, const SchemaSetup&) {
  db.exec(BANK_FLAG_DEFAULT_SQL);
}

using Step = void (*)(SQLite::Database&, const SchemaSetup&);

// Index + 1 is the step's number, which ends at SCHEMA_VERSION.
constexpr Step kSteps[] = {
    money_to_cents,        // 1
    reconciliation_amounts_to_cents,
    canonical_dates,
    invoice_sent_to_open,  // 4
    ensure_profile_row,
    mark_bank_accounts,    // 6
};
static_assert(std::size(kSteps) == SCHEMA_VERSION);

}  // namespace

void run_schema_steps(SQLite::Database& db, const SchemaSetup& setup) {
  const int version = db.execAndGet("PRAGMA user_version").getInt();
  if (version >= SCHEMA_VERSION) return;
  // Converting old rows must not trip over the closing date; the triggers are
  // recreated right after, inside the same transaction.
  const auto triggers = closing_triggers();
  for (const auto& trigger : triggers) db.exec("DROP TRIGGER IF EXISTS " + trigger.name);
  for (int number = version + 1; number <= SCHEMA_VERSION; ++number) {
    kSteps[number - 1](db, setup);
    db.exec("PRAGMA user_version = " + std::to_string(number));
  }
  for (const auto& trigger : triggers) db.exec(trigger.sql);
}

}  // namespace quilby::detail
