/*
 * Tests that audit appends one row to audit_log with the values it is given, and that the row
 * shares the fate of the caller's transaction. last_row flattens the newest row into one line of
 * text, so a case can state the whole row as a single string.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "books/audit.h"
#include "books_fixture.h"

namespace quilby {
namespace {

std::string last_row(SQLite::Database& db) {
  // In SQL a NULL operand makes the whole concatenation NULL, so a missing entity_id is replaced
  // by the word null.
  return db.execAndGet("SELECT action || '|' || entity || '|' || COALESCE(entity_id, 'null') || "
                       "'|' || summary || '|' || detail FROM audit_log ORDER BY id DESC LIMIT 1")
      .getString();
}

TEST(Audit, AppendsOneRow) {
  struct Case {
    const char* action;
    const char* entity;
    std::optional<std::int64_t> id;
    std::string summary;
    Json detail;
    std::string expected;
  };
  // JSON has no form for NaN or infinity, so they are stored as strings. The stray byte FF is not
  // valid UTF-8 and becomes the replacement character EF BF BD, while the é before it is kept. A
  // null detail is stored as empty text.
  const Case cases[] = {
      {"create", "transaction", 7, "Entry 7 for 1,200.00", Json{{"after", {{"id", 7}}}},
       R"(create|transaction|7|Entry 7 for 1,200.00|{"after":{"id":7}})"},
      {"restore", "database", std::nullopt, "", Json(), "restore|database|null||"},
      {"update", "payee", 3, "Renamed", Json{{"before", std::nan("")}, {"after", {INFINITY, 1.5}}},
       R"(update|payee|3|Renamed|{"before":"NaN","after":["Infinity",1.5]})"},
      {"delete", "bill", 4, "", Json{{"memo", "caf\xC3\xA9 \xFF"}},
       "delete|bill|4||{\"memo\":\"caf\xC3\xA9 \xEF\xBF\xBD\"}"},
  };
  auto db = testing::new_company();
  for (const auto& c : cases) {
    audit(db, c.action, c.entity, c.id, c.summary, c.detail);
    EXPECT_EQ(last_row(db), c.expected);
  }
  const std::string ts = db.execAndGet("SELECT ts FROM audit_log WHERE id = 1").getString();
  EXPECT_TRUE(testing::is_timestamp(ts)) << ts;
}

TEST(Audit, RollsBackWithTheCallersChange) {
  auto db = testing::new_company();
  {
    // Never committed, so its destructor rolls back at the closing brace. An audit row committed
    // on its own would survive and fail the counts below.
    SQLite::Transaction change(db);
    db.exec("INSERT INTO payees (name) VALUES ('Tenant')");
    audit(db, "create", "payee", db.getLastInsertRowid(), "Tenant");
  }
  EXPECT_EQ(db.execAndGet("SELECT count(*) FROM audit_log").getInt(), 0);
  EXPECT_EQ(db.execAndGet("SELECT count(*) FROM payees").getInt(), 0);
}

}  // namespace
}  // namespace quilby
