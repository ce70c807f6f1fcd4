#include "vault/health_check.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "vault/split_integrity.h"
#include "vault/sqlite_image.h"
#include "vault_test_support.h"

namespace quilby {
namespace {

// The in-memory database ends with this call, so the returned bytes are all that is left of it and
// can be edited freely.
Bytes image_of(const std::string& sql) {
  SQLite::Database db(":memory:", SQLite::OPEN_READWRITE);
  db.exec(sql);
  return serialize_conn(db);
}

// Foreign keys hold here: the single line points at account 1. accounts must stay the first table
// created, because damaged_page_image expects its root on page 2.
const char* const SCHEMA =
    "CREATE TABLE accounts(id INTEGER PRIMARY KEY, name TEXT NOT NULL);"
    "CREATE TABLE transaction_lines(id INTEGER PRIMARY KEY,"
    " account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE, debit INTEGER);"
    "INSERT INTO accounts(id, name) VALUES (1, 'Checking');"
    "INSERT INTO transaction_lines(account_id, debit) VALUES (1, 120000);";

// The image of a database file in WAL mode, as serialising a connection to it gives.
Bytes wal_file_image() {
  test::TempDir dir;
  const std::string path = (dir.path() / "books.db").string();
  {
    SQLite::Database db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("PRAGMA journal_mode=WAL;");
    db.exec(SCHEMA);
  }
  // The writing connection has closed by now, and closing the last connection moves the WAL's
  // content into the main file. The file header still says WAL, which is the state wanted here.
  SQLite::Database db(path, SQLite::OPEN_READONLY);
  return serialize_conn(db);
}

// Table rows rewritten behind their index's back, so the two disagree.
Bytes index_out_of_step_image() {
  // The two rows get ids 1 and 2, the row numbers that the expected text names.
  Bytes image = image_of(
      "CREATE TABLE accounts(id INTEGER PRIMARY KEY, name TEXT NOT NULL);"
      "INSERT INTO accounts(name) VALUES ('Checking'), ('Savings');"
      "CREATE INDEX accounts_name ON accounts(name);");
  const std::size_t page_size = 4096;  // page 2 is the table's root, page 3 the index's
  for (const std::string name : {"Checking", "Savings"}) {
    // The search stays within page 2, bytes 4096 to 8191, because the index on page 3 holds the
    // same names and must keep them.
    const auto at = std::search(image.begin() + page_size, image.begin() + 2 * page_size, name.begin(), name.end());
    // 'Checking' becomes 'CXecking'. The length does not change, so the record still parses and
    // the mismatch with the index is the sole damage.
    at[1] = 'X';
  }
  return image;
}

// A b-tree page whose cell count claims far more cells than the page holds.
Bytes damaged_page_image() {
  Bytes image = image_of(SCHEMA);
  const std::size_t page_size = 4096;
  // A b-tree page header keeps its cell count in bytes 3 and 4, high byte first, so these two
  // writes claim 0x7FFF = 32767 cells in a page of 4096 bytes.
  image[page_size + 3] = 0x7F;  // page 2: the first table's root
  image[page_size + 4] = 0xFF;
  return image;
}

TEST(HealthCheck, ResultTexts) {
  struct Case {
    const char* name;
    Bytes image;
    std::string expected;
  };
  // Foreign key violations are counted after the "ok", not instead of it. image_of does not turn
  // on enforcement, which SQLite leaves off by default, so lines for the missing accounts 7, 8 and
  // 9 can be inserted and count as 3.
  const Case cases[] = {
      {"empty image", {}, "ok"},
      {"healthy books", image_of(SCHEMA), "ok"},
      {"one dangling foreign key",
       image_of(std::string(SCHEMA) + "INSERT INTO transaction_lines(account_id, debit) VALUES (99, 5);"),
       "ok | foreign_key_violations=1"},
      {"three dangling foreign keys",
       image_of(std::string(SCHEMA) + "INSERT INTO transaction_lines(account_id, debit) VALUES (7, 1), (8, 2), (9, 3);"),
       "ok | foreign_key_violations=3"},
      {"database file in WAL mode", wal_file_image(), "ok"},
      {"index out of step with its table", index_out_of_step_image(),
       "row 1 missing from index accounts_name; row 2 missing from index accounts_name"},
      {"b-tree page damaged", damaged_page_image(),
       "could not run integrity_check (SQLite::Exception: database disk image is malformed)"},
      {"not a database", Bytes(8192, 'x'),
       "could not run integrity_check (SQLite::Exception: file is not a database)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sqlite_integrity_bytes(c.image), c.expected) << c.name;
  }
}

// Books of about 17 MiB, enough for the check to be shared among threads,
// with a table whose name needs quoting.
SQLite::Database large_books() {
  auto db = SQLite::Database(":memory:", SQLite::OPEN_READWRITE);
  // A name is 15 characters plus 400 hex digits, 415 bytes. 20000 names held in both table and
  // index make 16.6 million bytes, and the 2000 names copied to the second table and its UNIQUE
  // index add 1.66 million.
  db.exec(
      "CREATE TABLE accounts(id INTEGER PRIMARY KEY, name TEXT NOT NULL);"
      "CREATE INDEX accounts_name ON accounts(name);"
      "CREATE TABLE \"odd \"\"memo\"\" table\"(id INTEGER PRIMARY KEY, memo TEXT UNIQUE);"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
      "INSERT INTO accounts(name) SELECT printf('account %06d %s', i, hex(randomblob(200))) FROM n;"
      "INSERT INTO \"odd \"\"memo\"\" table\"(memo) SELECT name FROM accounts WHERE id % 10 = 0;");
  return db;
}

// The change runs on the filled books just before they are serialised. Names contain random bytes,
// so two calls give different images and any comparison has to reuse one image.
Bytes large_image(const char* change = "") {
  SQLite::Database db = large_books();
  db.exec(change);
  return serialize_conn(db);
}

// Pages dropped to the free list and then lost from it: only the whole-file
// pass can see them.
Bytes lost_free_pages_image() {
  // 200 blobs of 3000 bytes take a page each, as two do not fit into 4096 bytes. Dropping the
  // table puts those pages on the free list.
  Bytes image = large_image(
      "CREATE TABLE scratch(b BLOB);"
      "INSERT INTO scratch SELECT randomblob(3000) FROM accounts WHERE id <= 200;"
      "DROP TABLE scratch;");
  // Both four-byte fields are cleared together, so the header consistently claims no free pages
  // while the dropped ones belong to no b-tree either.
  std::fill(image.begin() + 32, image.begin() + 40, 0);  // free-list head and count
  return image;
}

// The check on one thread, as SQLite gives it.
std::string whole_check_text(ByteView image) {
  SQLite::Database db(":memory:", SQLite::OPEN_READWRITE);
  deserialize_into(db, image);
  SQLite::Statement rows(db, "PRAGMA integrity_check");
  std::string text;
  while (rows.executeStep()) text += (text.empty() ? "" : "; ") + rows.getColumn(0).getString();
  return text;
}

TEST(HealthCheck, SharedAmongThreadsItFindsWhatTheWholeCheckFinds) {
  struct Case {
    const char* name;
    Bytes image;
    bool healthy;
  };
  // The UPDATE changes the stored definition and leaves the index entries alone. Once the image is
  // loaded again, SQLite expects ids in an index that still holds names.
  const Case cases[] = {
      {"healthy", large_image(), true},
      {"an index that no longer matches its rows",
       large_image("PRAGMA writable_schema = ON;"
                   "UPDATE sqlite_schema SET sql = 'CREATE INDEX accounts_name ON accounts(id)' "
                   "WHERE name = 'accounts_name';"),
       false},
      {"pages lost from the free list", lost_free_pages_image(), false},
  };
  for (const Case& c : cases) {
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE);
    deserialize_view(db, c.image);
    // The split check answers pass or fail, so it is compared with the flag; the wording is
    // compared further down, between sqlite_integrity_bytes and the whole check.
    EXPECT_EQ(SplitIntegrityCheck(db).passed(), c.healthy) << c.name;
    const std::string whole = whole_check_text(c.image);
    EXPECT_EQ(whole == "ok", c.healthy) << c.name << ": " << whole;
    EXPECT_EQ(sqlite_integrity_bytes(c.image), whole) << c.name;
  }
}

TEST(HealthCheck, SharedAmongThreadsOverTheDatabaseFile) {
  test::TempDir dir;
  const std::string path = (dir.path() / "books.db").string();
  {
    SQLite::Database db = large_books();
    // Save copies from this connection out to the file. The block then closes the in-memory books,
    // so the checks below work from the file on disk.
    db.backup(path.c_str(), SQLite::Database::Save);
  }
  SQLite::Database db(path, SQLite::OPEN_READWRITE);
  EXPECT_TRUE(SplitIntegrityCheck(db).passed());
  EXPECT_EQ(sqlite_integrity(db), "ok");
}

}  // namespace
}  // namespace quilby
