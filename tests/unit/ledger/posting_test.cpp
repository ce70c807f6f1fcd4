/*
 * Checks post_entry, the one function these tests use to write an entry, its lines and its audit
 * row. Amounts are whole cents, and the stored result is read back through txn_snapshot or plain
 * counts. Broken rules in the posting come back as a Refusal with status 400, whereas a closed
 * period is refused by the database and surfaces as a SQLite error. In both cases the tests check
 * that no transaction row remains.
 */
#include <gtest/gtest.h>

#include "journal_fixture.h"
#include "ledger/entry_snapshot.h"

namespace quilby {
namespace {

using testing_support::database_error_of;
using testing_support::JournalTest;
using testing_support::refusal_of;

class PostingTest : public JournalTest {};

TEST_F(PostingTest, WritesTheEntryItsLinesAndTheAuditRow) {
  Posting posting{.date = "2024-03-01",
                  .description = "Deposit",
                  .reference = "R1",
                  .notes = "n",
                  .property_tag = "Maple",
                  .batch_id = "b-1",
                  .import_fp = "fp-1"};
  // The cleared flag and memo are set on the first line only, so the stored rows also show the
  // defaults of the other: "" and 0.
  posting.lines = {{.account_id = checking, .debit = 12550, .memo = "bank", .cleared = true},
                   {.account_id = utilities},  // empty: dropped
                   {.account_id = rent, .credit = 12550}};
  const std::int64_t id = post_entry(db, posting);

  const Json snapshot = txn_snapshot(db, id);
  EXPECT_EQ(snapshot["transaction"]["date"], "2024-03-01");
  EXPECT_EQ(snapshot["transaction"]["batch_id"], "b-1");
  EXPECT_EQ(snapshot["transaction"]["import_fp"], "fp-1");
  EXPECT_EQ(snapshot["transaction"]["property_tag"], "Maple");
  // Comparing the whole array fixes the number and order of the lines as well as their values.
  EXPECT_EQ(snapshot["lines"], Json::parse(R"([
      {"account_id": )" + std::to_string(checking) + R"(, "debit": 12550, "credit": 0, "memo": "bank", "cleared": 1},
      {"account_id": )" + std::to_string(rent) + R"(, "debit": 0, "credit": 12550, "memo": "", "cleared": 0}])"))
      << snapshot.dump(2);

  // The posting names no audit of its own, so the row takes the defaults: a create of a
  // transaction, under the new entry's id, with the description as summary.
  const Json audit = last_audit();
  EXPECT_EQ(audit["action"], "create");
  EXPECT_EQ(audit["entity"], "transaction");
  EXPECT_EQ(audit["entity_id"], id);
  EXPECT_EQ(audit["summary"], "Deposit");
  EXPECT_EQ(audit["detail"], Json({{"after", snapshot}})) << audit.dump(2);
}

TEST_F(PostingTest, AuditRowFollowsTheCallerOrIsLeftOutForImports) {
  Posting posting{.date = "2024-03-01", .description = "Invoice 1001"};
  posting.lines = {{.account_id = checking, .debit = 100}, {.account_id = rent, .credit = 100}};
  // Lets an entry made on behalf of something else be logged under that thing: the row carries id
  // 42, not the id of the new entry.
  posting.audit = PostingAudit{.action = "update", .entity = "invoice", .entity_id = 42, .summary = "Finalized"};
  post_entry(db, posting);
  const Json audit = last_audit();
  EXPECT_EQ(audit["action"], "update");
  EXPECT_EQ(audit["entity"], "invoice");
  EXPECT_EQ(audit["entity_id"], 42);
  EXPECT_EQ(audit["summary"], "Finalized");

  // An empty audit is different from an untouched one: it suppresses the row altogether.
  posting.audit.reset();
  const std::int64_t before = count("SELECT COUNT(*) FROM audit_log");
  post_entry(db, posting);
  EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log"), before);
}

TEST_F(PostingTest, RefusesEntriesThatBreakTheRules) {
  // Utilities still exists but is inactive, so the last case can show it refused together with an
  // id that does not exist.
  db.exec("UPDATE accounts SET is_active = 0 WHERE code = '6010'");
  struct Case {
    std::string what;
    Posting posting;
    std::string error;
  };
  // Bare values are account, debit, credit. The negative case balances at -100 each, so only the
  // sign can refuse it. In "one line" the rent line is empty and gets dropped, and the count is
  // checked before the balance, since 100 against 0 would fail that too. The last case balances at
  // 2 against 1 + 1 and so reaches the account check, whose message lists the ids in ascending
  // order, not in line order.
  const std::vector<Case> cases = {
      {"not canonical", {.date = "20240301", .lines = {{checking, 1}, {rent, 0, 1}}},
       "Invalid date '20240301' — expected YYYY-MM-DD."},
      {"negative", {.date = "2024-03-01", .lines = {{checking, -100}, {rent, 0, -100}}},
       "Debit amounts must not be negative (got -1.00)."},
      {"both sides", {.date = "2024-03-01", .lines = {{checking, 100, 100}, {rent, 0, 1}}},
       "A line cannot have both a debit and a credit."},
      {"one line", {.date = "2024-03-01", .lines = {{checking, 100}, {rent}}},
       "A transaction must have at least two line items."},
      {"unbalanced", {.date = "2024-03-01", .lines = {{checking, 123456789}, {rent, 0, 1}}},
       "Debits ($1,234,567.89) must equal Credits ($0.01)."},
      {"inactive and unknown", {.date = "2024-03-01", .lines = {{9999, 2}, {utilities, 0, 1}, {checking, 0, 1}}},
       "Unknown or inactive account id(s): [" + std::to_string(utilities) + ", 9999]."},
  };
  for (const Case& c : cases) {
    const auto refused = refusal_of([&] { post_entry(db, c.posting); });
    EXPECT_EQ(refused.status, 400) << c.what;
    EXPECT_EQ(refused.message, c.error) << c.what;
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM transactions"), 0);
}

TEST_F(PostingTest, ClosedPeriodRefusesTheInsert) {
  // The closing date itself belongs to the closed period: 2024-12-31 is refused and 2025-01-01 is
  // the first day that can be posted.
  close_through("2024-12-31");
  EXPECT_NE(database_error_of([&] { post("2024-12-31", checking, rent, 100); }).find("CLOSED_BOOKS"),
            std::string::npos);
  EXPECT_EQ(count("SELECT COUNT(*) FROM transactions"), 0);
  EXPECT_EQ(database_error_of([&] { post("2025-01-01", checking, rent, 100); }), "");
}

}  // namespace
}  // namespace quilby
