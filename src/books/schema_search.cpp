// Every text a journal search looks in (entry descriptions and references,
// line memos), lower-cased and each kept once, so that a search can tell
// without reading the entries that nothing matches. Kept by triggers; a text
// that no entry holds any longer may stay, as it only ever lets a search run.
#include <string>

#include <SQLiteCpp/Statement.h>

#include "books/schema_parts.h"

namespace quilby::detail {
namespace {

constexpr const char* kTriggers[] = {
    "CREATE TRIGGER trg_search_txn_insert AFTER INSERT ON transactions BEGIN "
    "INSERT OR IGNORE INTO search_texts (text) SELECT lower(NEW.description) WHERE NEW.description <> ''; "
    "INSERT OR IGNORE INTO search_texts (text) SELECT lower(NEW.reference) WHERE NEW.reference <> ''; END",
    "CREATE TRIGGER trg_search_txn_update AFTER UPDATE OF description, reference ON transactions BEGIN "
    "INSERT OR IGNORE INTO search_texts (text) SELECT lower(NEW.description) WHERE NEW.description <> ''; "
    "INSERT OR IGNORE INTO search_texts (text) SELECT lower(NEW.reference) WHERE NEW.reference <> ''; END",
    "CREATE TRIGGER trg_search_line_insert AFTER INSERT ON transaction_lines WHEN NEW.memo <> '' BEGIN "
    "INSERT OR IGNORE INTO search_texts (text) VALUES (lower(NEW.memo)); END",
    "CREATE TRIGGER trg_search_line_update AFTER UPDATE OF memo ON transaction_lines WHEN NEW.memo <> '' BEGIN "
    "INSERT OR IGNORE INTO search_texts (text) VALUES (lower(NEW.memo)); END",
};
constexpr const char* kTriggerNames[] = {"trg_search_txn_insert", "trg_search_txn_update", "trg_search_line_insert",
                                         "trg_search_line_update"};

bool complete(SQLite::Database& db) {
  if (!db.tableExists("search_texts")) return false;
  for (const char* name : kTriggerNames) {
    SQLite::Statement query(db, "SELECT 1 FROM sqlite_schema WHERE type = 'trigger' AND name = ?");
    query.bind(1, name);
    if (!query.executeStep()) return false;
  }
  return true;
}

}  // namespace

void keep_search_texts(SQLite::Database& db) {
  if (complete(db)) return;
  for (const char* name : kTriggerNames) db.exec(std::string("DROP TRIGGER IF EXISTS ") + name);
  db.exec("DROP TABLE IF EXISTS search_texts");
  db.exec("CREATE TABLE search_texts (text TEXT PRIMARY KEY) WITHOUT ROWID");
  db.exec("INSERT OR IGNORE INTO search_texts (text) "
          "SELECT lower(description) FROM transactions WHERE description <> '' "
          "UNION SELECT lower(reference) FROM transactions WHERE reference <> '' "
          "UNION SELECT lower(memo) FROM transaction_lines WHERE memo <> ''");
  for (const char* trigger : kTriggers) db.exec(trigger);
}

}  // namespace quilby::detail
