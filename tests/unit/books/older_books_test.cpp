/*
 * Tests that init_db brings books of each older version to the current layout without losing rows,
 * and that a failed upgrade leaves them as they were. write_older_books fills an empty database in
 * the layout of a given version, and init_db then runs the steps that version still needs, passing
 * a tag to the backup hook. The result is compared with a newly made company, so the expected
 * layout is not written down here a second time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "books/corrupt_error.h"
#include "books_fixture.h"
#include "older_books.h"

namespace quilby {
namespace {

using testing::column_names;
using testing::new_company;
using testing::write_older_books;

std::string text(SQLite::Database& db, const std::string& sql) {
  // getString gives numbers as text too, which lets counts and joined columns be compared in the
  // same way.
  return db.execAndGet(sql).getString();
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& name : names) out += (out.empty() ? "" : ", ") + name;
  return out;
}

// Every table with its columns; an upgraded table has its added columns at
// the end, so the columns are compared as a set.
std::string tables_and_columns(SQLite::Database& db) {
  std::string out;
  SQLite::Statement tables(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
  while (tables.executeStep()) {
    const std::string table = tables.getColumn(0).getString();
    std::vector<std::string> columns = column_names(db, table);
    std::sort(columns.begin(), columns.end());
    out += table + "(" + joined(columns) + ")\n";
  }
  return out;
}

std::string index_and_trigger_names(SQLite::Database& db) {
  // The names are sorted in the inner query, since group_concat joins rows as they arrive. Indexes
  // that SQLite makes by itself, such as those behind UNIQUE, have names starting with sqlite_ and
  // are left out.
  return text(db,
              "SELECT group_concat(name, ', ') FROM (SELECT name FROM sqlite_master WHERE type IN "
              "('index', 'trigger') AND name NOT LIKE 'sqlite_%' ORDER BY name)");
}

struct Upgrade {
  int version;
  std::vector<std::string> backups;  // tags, in the order the steps took them
};

class OlderBooks : public ::testing::TestWithParam<Upgrade> {};

TEST_P(OlderBooks, UpgradeToTheCurrentLayoutKeepingEveryRow) {
  const Upgrade& upgrade = GetParam();
  SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  write_older_books(db, upgrade.version);
  std::vector<std::string> backups;
  // The hook only notes the tags. Returning normally tells init_db that the backup was made and
  // the step may go on.
  init_db(db, {{}, [&backups](const std::string& tag) { backups.push_back(tag); }});

  EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), SCHEMA_VERSION);
  EXPECT_EQ(joined(backups), joined(upgrade.backups));
  SQLite::Database fresh = new_company();
  // A column added to the layout for new companies but forgotten in the upgrade steps shows up
  // here.
  EXPECT_EQ(tables_and_columns(db), tables_and_columns(fresh));
  EXPECT_EQ(index_and_trigger_names(db), index_and_trigger_names(fresh));
  // Comparing names and columns does not reach the constraints, so the table's own SQL is searched
  // for the status that was dropped.
  EXPECT_EQ(text(db, "SELECT sql FROM sqlite_master WHERE name = 'invoices'").find("'sent'"),
            std::string::npos);

  EXPECT_EQ(text(db, "SELECT group_concat(debit || '/' || credit, ' ') FROM (SELECT * FROM "
                     "transaction_lines ORDER BY id)"),
            "1234/0 0/1234 1234/0 0/1234");
  EXPECT_EQ(text(db, "SELECT group_concat(date, ' ') FROM transactions"), "2024-01-05 2024-01-20");
  EXPECT_EQ(text(db, "SELECT statement_balance_cents || ' ' || beginning_balance_cents || ' ' || "
                     "cleared_balance_cents FROM reconciliations"),
            "1234 0 1234");
  // Invoice 7 is 'sent' in version 3 and has to come out 'open'. The ids keep their gap, 7 and 9,
  // because lines and payments refer to them.
  EXPECT_EQ(text(db, "SELECT group_concat(id || ' ' || invoice_number || ' ' || status, '; ') "
                     "FROM invoices"),
            "7 1001 open; 9 1002 draft");
  // Joining through the invoice id shows that each line still reaches its own invoice and not just
  // that the rows survived.
  EXPECT_EQ(text(db, "SELECT group_concat(l.id || '->' || i.invoice_number, ' ') FROM "
                     "invoice_lines l JOIN invoices i ON i.id = l.invoice_id"),
            "3->1001 4->1001 5->1002");
  EXPECT_EQ(text(db, "SELECT group_concat(p.id || '->' || i.invoice_number || ' ' || "
                     "p.amount_cents) FROM invoice_payments p JOIN invoices i ON i.id = "
                     "p.invoice_id"),
            "2->1001 1234");
  // The check gives one row for each reference that points nowhere.
  EXPECT_EQ(text(db, "SELECT count(*) FROM pragma_foreign_key_check"), "0");
  EXPECT_EQ(text(db, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(text(db, "SELECT count(*) FROM company_profile WHERE id = 1"), "1");
  EXPECT_EQ(text(db, "SELECT is_bank FROM accounts WHERE code = '1000'"), "1");

  // Deleting an invoice still takes its lines and payments with it.
  db.exec("DELETE FROM invoices WHERE id = 7");
  EXPECT_EQ(text(db, "SELECT (SELECT count(*) FROM invoice_lines) || ' ' || "
                     "(SELECT count(*) FROM invoice_payments)"),
            "1 0");
}

// The tags show where each version joins the chain: version 2 has only the v3 and v4 steps left to
// back up. Books at version 4 or 5 must not call the hook at all.
INSTANTIATE_TEST_SUITE_P(
    EveryOlderVersion, OlderBooks,
    ::testing::Values(
        Upgrade{0, {"pre-cents-migration", "pre-schema-v2", "pre-schema-v3", "pre-schema-v4"}},
        Upgrade{1, {"pre-schema-v2", "pre-schema-v3", "pre-schema-v4"}},
        Upgrade{2, {"pre-schema-v3", "pre-schema-v4"}},
        Upgrade{3, {"pre-schema-v4"}},
        Upgrade{4, {}},
        Upgrade{5, {}}),
    [](const auto& info) { return "version_" + std::to_string(info.param.version); });

TEST(OlderBooks, InvoicesThatPointNowhereStopTheUpgradeAndChangeNothing) {
  SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  write_older_books(db, 3);
  // Invoice 42 does not exist, so the insert passes only while enforcement is off. Turning it on
  // again does not check the rows already stored, and the bad line stays for the upgrade to find.
  db.exec("PRAGMA foreign_keys = OFF");
  db.exec("INSERT INTO invoice_lines (id, invoice_id, income_account_id) VALUES (8, 42, 3)");
  db.exec("PRAGMA foreign_keys = ON");
  const std::string before = tables_and_columns(db);
  try {
    init_db(db);
    ADD_FAILURE() << "the upgrade went ahead";
  } catch (const DatabaseCorruptError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Migrating invoice statuses left dangling references: (invoice_lines, 8, invoices, "
              "1). The pre-migration backup was kept — restore it rather than continuing.");
  }
  // Version, columns and the 'sent' status all have to be as before. A partial undo, such as a
  // raised version over the old layout, would make the next start skip the step.
  EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), 3);
  EXPECT_EQ(tables_and_columns(db), before);
  EXPECT_EQ(text(db, "SELECT status FROM invoices WHERE id = 7"), "sent");
}

TEST(OlderBooks, ABackupThatCannotBeMadeStopsTheRebuild) {
  SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  write_older_books(db, 3);
  const auto refuse = [](const std::string& tag) {
    throw std::runtime_error("Pre-migration backup (" + tag +
                             ") could not be created — migration aborted.");
  };
  // The inner catch checks the wording and throws the error on, because EXPECT_THROW sees only the
  // type.
  EXPECT_THROW(
      {
        try {
          init_db(db, {{}, refuse});
        } catch (const std::runtime_error& error) {
          EXPECT_STREQ(error.what(),
                       "Pre-migration backup (pre-schema-v4) could not be created — migration "
                       "aborted.");
          throw;
        }
      },
      std::runtime_error);
  // The rows and the version are unchanged, so a later attempt begins again at the same step and
  // asks for the backup once more.
  EXPECT_EQ(text(db, "SELECT status FROM invoices WHERE id = 7"), "sent");
  EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), 3);
}

}  // namespace
}  // namespace quilby
