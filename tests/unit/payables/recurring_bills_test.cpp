// The calendar of recurring bills and the run on a plain database: clamped
// month ends, the catch-up period by period, the cap per template and the
// templates a run leaves alone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "books/schema.h"
#include "payables/recurring_bills.h"
#include "payables/recurring_schedule.h"

namespace quilby {
namespace {

// Each expected date is computed from the one before it, not from the starting date, so a day lost
// at a short month is not regained. January 31 clamps to February 28, and the step after that
// starts from the 28th and gives March 28, not March 31.
TEST(RecurringSchedule, ClampedDaysStayClamped) {
  const struct {
    std::string from, frequency;
    std::vector<std::string> next;
  } cases[] = {
      {"2026-01-31", "monthly", {"2026-02-28", "2026-03-28", "2026-04-28"}},
      {"2028-01-31", "monthly", {"2028-02-29", "2028-03-29"}},
      {"2024-02-29", "yearly", {"2025-02-28", "2026-02-28"}},
      {"2026-11-30", "quarterly", {"2027-02-28", "2027-05-28"}},
      {"2026-12-29", "weekly", {"2027-01-05", "2027-01-12"}},
      {"2026-12-15", "fortnightly", {"2027-01-15"}},
  };
  for (const auto& c : cases) {
    std::string date = c.from;
    for (const std::string& expected : c.next) {
      date = advance_date(date, c.frequency);
      EXPECT_EQ(date, expected) << c.from << " " << c.frequency;
    }
  }
  EXPECT_EQ(add_months("2026-10-31", 4), "2027-02-28");
  // One month after December 9999 would need a five-digit year, so the function has to throw
  // instead of returning a date.
  EXPECT_THROW(add_months("9999-12-31", 1), std::exception);
}

class RecurringRunTest : public ::testing::Test {
 protected:
  // Every test gets its own in-memory database, so row ids, bills and templates never carry over
  // between tests. The schema has to exist before the payee is inserted, and the expense account
  // is looked up by code in the chart that init_db leaves behind.
  RecurringRunTest() : db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE) {
    configure_connection(db);
    init_db(db);
    db.exec("INSERT INTO payees (name, role) VALUES ('Landlord', 'vendor')");
    vendor = db.getLastInsertRowid();
    account = db.execAndGet("SELECT id FROM accounts WHERE code = '6080'").getInt64();
  }

  // Inserts a template directly with SQL and returns its id. The two flags build the templates a
  // run must pass over: one without a line has nothing to bill, and one that is not active waits
  // for an explicit request.
  std::int64_t add_template(const std::string& frequency, const std::string& next_date, bool with_line = true,
                            bool active = true) {
    SQLite::Statement insert(db,
                             "INSERT INTO recurring_bills (vendor_id, name, frequency, next_date, terms, active) "
                             "VALUES (?, 'Rent', ?, ?, 'Net 15', ?)");
    insert.bind(1, vendor);
    insert.bind(2, frequency);
    insert.bind(3, next_date);
    insert.bind(4, active ? 1 : 0);
    insert.exec();
    // The id is read before the line is inserted, because that insert would replace the
    // connection's last row id with the line's own.
    const std::int64_t id = db.getLastInsertRowid();
    if (with_line) {
      SQLite::Statement line(db,
                             "INSERT INTO recurring_bill_lines (recurring_id, description, amount_cents, "
                             "expense_account_id) VALUES (?, 'Rent', 120000, ?)");
      line.bind(1, id);
      line.bind(2, account);
      line.exec();
    }
    return id;
  }

  std::string next_date(std::int64_t id) {
    SQLite::Statement query(db, "SELECT next_date FROM recurring_bills WHERE id = ?");
    query.bind(1, id);
    query.executeStep();
    return query.getColumn(0).getString();
  }

  std::vector<std::string> bill_dates() {
    std::vector<std::string> dates;
    SQLite::Statement query(db, "SELECT bill_date FROM bills ORDER BY id");
    while (query.executeStep()) dates.push_back(query.getColumn(0).getString());
    return dates;
  }

  SQLite::Database db;
  std::int64_t vendor = 0;
  std::int64_t account = 0;
};

TEST_F(RecurringRunTest, CatchesUpMonthByMonthIntoNormalDrafts) {
  const std::int64_t id = add_template("monthly", "2026-01-15");
  const std::vector<std::int64_t> made = run_recurring_bills(db, "2026-07-15");
  // The run includes both ends: January 15 through July 15 at monthly steps is seven bills, the
  // last dated on the day of the run itself.
  ASSERT_EQ(made.size(), 7u);
  EXPECT_EQ(bill_dates(), (std::vector<std::string>{"2026-01-15", "2026-02-15", "2026-03-15", "2026-04-15",
                                                    "2026-05-15", "2026-06-15", "2026-07-15"}));
  EXPECT_EQ(next_date(id), "2026-08-15");
  SQLite::Statement bill(db,
                         "SELECT status, bill_number, due_date, terms, total_cents, "
                         "(SELECT SUM(amount_cents) FROM bill_lines WHERE bill_id = bills.id) FROM bills WHERE id = ?");
  bill.bind(1, made[0]);
  ASSERT_TRUE(bill.executeStep());
  EXPECT_EQ(bill.getColumn(0).getString(), "draft");
  EXPECT_EQ(bill.getColumn(1).getString(), "");
  EXPECT_EQ(bill.getColumn(2).getString(), "2026-01-30") << "Net 15 from the bill date";
  EXPECT_EQ(bill.getColumn(3).getString(), "Net 15");
  EXPECT_EQ(bill.getColumn(4).getInt64(), 120000);
  EXPECT_EQ(bill.getColumn(5).getInt64(), 120000);
  // The first run left the next date at August 15, after the run date, so repeating the run on the
  // same day finds nothing to bill.
  EXPECT_TRUE(run_recurring_bills(db, "2026-07-15").empty()) << "nothing is due twice";
}

TEST_F(RecurringRunTest, TheCapHoldsAndTheNextRunContinues) {
  const std::int64_t id = add_template("weekly", "2024-07-01");
  // From July 1, 2024 to July 1, 2026 there are 105 weekly dates. One run stops at 60 of them and
  // leaves the next date 420 days on, at August 25, 2025; the second run makes the other 45,
  // ending on June 29, 2026.
  EXPECT_EQ(run_recurring_bills(db, "2026-07-01").size(), 60u);
  EXPECT_EQ(next_date(id), "2025-08-25") << "sixty weeks on, still in the past";
  EXPECT_EQ(run_recurring_bills(db, "2026-07-01").size(), 45u);
  EXPECT_EQ(next_date(id), "2026-07-06");
  EXPECT_EQ(bill_dates().back(), "2026-06-29");
}

TEST_F(RecurringRunTest, SkipsInactiveEmptyAndFutureTemplates) {
  const std::int64_t inactive = add_template("monthly", "2026-03-01", true, false);
  const std::int64_t empty = add_template("monthly", "2026-03-01", false);
  // Dated one day after the run, next to a template dated on the run day, so the pair pins the
  // exact boundary of what counts as due.
  const std::int64_t future = add_template("monthly", "2026-03-02");
  const std::int64_t today = add_template("yearly", "2026-03-01");
  EXPECT_EQ(run_recurring_bills(db, "2026-03-01").size(), 1u) << "only the one due today";
  EXPECT_EQ(next_date(today), "2027-03-01");
  for (std::int64_t id : {inactive, empty}) EXPECT_EQ(next_date(id), "2026-03-01");
  EXPECT_EQ(next_date(future), "2026-03-02");

  EXPECT_GT(generate_recurring_bill(db, inactive), 0) << "an inactive template generates on request";
  EXPECT_EQ(next_date(inactive), "2026-04-01");
  // A template without lines is refused even on request, and the refusal must leave its date
  // alone, or the period would be skipped without a bill.
  EXPECT_THROW(generate_recurring_bill(db, empty), std::exception);
  EXPECT_EQ(next_date(empty), "2026-03-01");
}

}  // namespace
}  // namespace quilby
