/*
 * Checks reading the audit log back as JSON, both as a filtered, paged list and as a single row by
 * id. Rows are written through audit() where its ordinary output will do, and by plain SQL where a
 * test needs a fixed timestamp or a detail that is not JSON.
 */
#include <gtest/gtest.h>

#include "books/audit.h"
#include "journal_fixture.h"
#include "ledger/audit_log.h"

namespace quilby {
namespace {

using testing_support::JournalTest;

class AuditLogTest : public JournalTest {};

TEST_F(AuditLogTest, ListsNewestFirstWithinTheLimit) {
  for (int i = 1; i <= 3; ++i) audit(db, "create", "payee", i, "payee " + std::to_string(i));
  const Json rows = list_audit_rows(db, {.limit = 2});
  ASSERT_EQ(rows.size(), 2u) << rows.dump(2);
  EXPECT_EQ(rows[0]["summary"], "payee 3");
  EXPECT_EQ(rows[1]["entity_id"], 2);
  // List rows carry these keys in this order and leave out detail, which find_audit_row adds.
  std::vector<std::string> keys;
  for (const auto& item : rows[0].items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "ts", "action", "entity", "entity_id", "summary"}));
}

TEST_F(AuditLogTest, DetailIsParsedWhereItCanBe) {
  audit(db, "update", "book_close", 1, "s", Json{{"before", ""}, {"after", "2024-12-31"}});
  audit(db, "restore", "database", std::nullopt, "restored");
  db.exec("INSERT INTO audit_log (action, entity, detail) VALUES ('update', 'x', 'not json {')");

  // Ids 1 to 3 follow the order of the inserts above. A detail that does not parse comes back as
  // the raw string instead of failing the read.
  const auto parsed = find_audit_row(db, 1);
  ASSERT_TRUE(parsed);
  EXPECT_EQ((*parsed)["detail"], Json({{"before", ""}, {"after", "2024-12-31"}}));
  EXPECT_TRUE(parsed->contains("ts"));
  const auto empty = find_audit_row(db, 2);
  EXPECT_TRUE((*empty)["detail"].is_null());
  EXPECT_TRUE((*empty)["entity_id"].is_null());
  EXPECT_EQ((*find_audit_row(db, 3))["detail"], "not json {");
  EXPECT_FALSE(find_audit_row(db, 4));
}

TEST_F(AuditLogTest, FiltersByEntityAndUtcDateAndPages) {
  const char* rows[][3] = {{"2025-01-31 23:59:59", "payee", "a"}, {"2025-02-01 00:00:00", "transaction", "b"},
                           {"2025-02-14 12:00:00", "payee", "c"},  {"2025-03-01 08:00:00", "payee", "d"}};
  for (const auto& row : rows) {
    SQLite::Statement insert(db, "INSERT INTO audit_log (ts, action, entity, summary) VALUES (?, 'create', ?, ?)");
    insert.bind(1, row[0]);
    insert.bind(2, row[1]);
    insert.bind(3, row[2]);
    insert.exec();
  }
  struct Case {
    AuditFilter filter;
    std::vector<std::string> summaries;
  };
  // Start and end are whole days, both included: an end of 2025-02-14 keeps the row from noon that
  // day, and a start of 2025-02-01 drops the one a second before midnight. An offset equal to the
  // number of rows gives an empty list.
  const Case cases[] = {
      {{.limit = 10}, {"d", "c", "b", "a"}},
      {{.limit = 10, .entity = "payee"}, {"d", "c", "a"}},
      {{.limit = 10, .start = "2025-02-01", .end = "2025-02-28"}, {"c", "b"}},
      {{.limit = 10, .entity = "payee", .end = "2025-02-14"}, {"c", "a"}},
      {{.limit = 2, .offset = 1}, {"c", "b"}},
      {{.limit = 2, .offset = 4}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const Json& row : list_audit_rows(db, c.filter)) got.push_back(row["summary"]);
    EXPECT_EQ(got, c.summaries) << c.filter.entity << " " << c.filter.start << ".." << c.filter.end << " +" << c.filter.offset;
  }
  EXPECT_EQ(audit_entities(db), Json({"payee", "transaction"}));
}

}  // namespace
}  // namespace quilby
