// The reconcile screens read long statements and reports a window at a time
// and the whole report as a stream of parts. On books entered out of date
// order, every window must be a slice of the whole answer and the stream the
// whole answer byte for byte, however it is cut.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "base/refusal.h"
#include "books/schema.h"
#include "reconcile/reconcile_views.h"
#include "shell/json_parts.h"

namespace quilby {
namespace {

// Builds a year of random books with two reconciliations and leaves entries after September
// unreconciled. Entries are inserted in random date order, so an answer that followed row ids
// instead of dates would differ from the sorted one.
class ReportWindows : public ::testing::Test {
 protected:
  ReportWindows() : db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE) {
    configure_connection(db);
    init_db(db);
    bank = db.execAndGet("SELECT id FROM accounts WHERE code = '1000'").getInt64();
    const std::int64_t income = db.execAndGet("SELECT id FROM accounts WHERE code = '4000'").getInt64();
    SQLite::Statement entry(db, "INSERT INTO transactions (date, description, reference, batch_id) VALUES (?, ?, ?, ?)");
    SQLite::Statement line(db, "INSERT INTO transaction_lines (transaction_id, account_id, debit, credit, cleared) "
                               "VALUES (?, ?, ?, ?, ?)");
    // Each entry gets two lines, the bank's first, which is what gives the bank the odd line ids
    // that the June reconciliation selects by. Adding a line or swapping the two accounts would
    // change which lines it takes.
    for (int i = 0; i < 300; ++i) {
      char date[40];
      // Days stop at 28, so that any month drawn with any day makes a real date.
      std::snprintf(date, sizeof date, "2024-%02d-%02d", 1 + pick(12), 1 + pick(28));
      entry.reset();
      entry.bind(1, date);
      entry.bind(2, "Entry " + std::to_string(i));
      entry.bind(3, std::to_string(1000 + i));
      if (pick(6) == 0) {
        entry.bind(4, "batch-" + std::to_string(pick(8)));
      } else {
        // Binding null explicitly matters because resetting a statement keeps its old bindings;
        // without it an entry would inherit the batch of an earlier one.
        entry.bind(4);
      }
      entry.exec();
      const std::int64_t id = db.getLastInsertRowid();
      const Cents amount = 1 + pick(90000);
      const bool deposit = pick(2) == 0;
      for (const auto& [account, debit] : {std::pair{bank, deposit}, std::pair{income, !deposit}}) {
        line.reset();
        line.bind(1, id);
        line.bind(2, account);
        line.bind(3, debit ? amount : 0);
        line.bind(4, debit ? 0 : amount);
        // About one bank line in five starts out marked cleared without belonging to a
        // reconciliation. The random draw happens for bank lines alone, since the account test
        // comes first.
        line.bind(5, account == bank && pick(5) == 0 ? 1 : 0);
        line.exec();
      }
    }
    // Through June, every other bank line (the bank's lines have odd ids), with a snapshot; through September
    // the rest of its lines, saved as older books did, without one.
    reconcile("2024-06-30", "AND id % 4 = 1", "'[{\"id\":1,\"debit\":12.5,\"credit\":0,\"date\":\"2024-06-01\"}]'");
    reconcile("2024-09-30", "", "NULL");
  }

  // Stores a reconciliation and attaches the bank's lines dated through the given day. The row is
  // inserted first because the lines need its id, and its cleared balance is filled in last, from
  // the lines it really got. Lines that already have a reconciliation are left out, so the
  // September call cannot take June's. The condition and the snapshot are pasted in as SQL text,
  // so the snapshot must bring its own quotes or be NULL.
  void reconcile(const std::string& through, const std::string& which, const std::string& snapshot) {
    db.exec("INSERT INTO reconciliations (account_id, statement_date, statement_balance_cents, "
            "beginning_balance_cents, cleared_balance_cents, outstanding_snapshot) VALUES (" +
            std::to_string(bank) + ", '" + through + "', 0, 0, 0, " + snapshot + ")");
    const std::string id = std::to_string(db.getLastInsertRowid());
    db.exec("UPDATE transaction_lines SET cleared = 1, reconciliation_id = " + id + " WHERE account_id = " +
            std::to_string(bank) + " AND reconciliation_id IS NULL " + which +
            " AND transaction_id IN (SELECT id FROM transactions WHERE date <= '" + through + "')");
    db.exec("UPDATE reconciliations SET cleared_balance_cents = (SELECT SUM(debit - credit) FROM transaction_lines "
            "WHERE reconciliation_id = " + id + ") WHERE id = " + id);
  }

  // Draws a number from 0 to n - 1, so n must be at least 1. All draws share one generator, so
  // adding or moving a call changes all the data drawn after it.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

  // The expected window, cut from the full list: shorter at the end, and an empty array rather
  // than null once the start is past the last row.
  static Json slice(const Json& rows, std::size_t from, std::size_t count) {
    Json out = Json::array();
    for (std::size_t i = from; i < rows.size() && i < from + count; ++i) out.push_back(rows[i]);
    return out;
  }

  // The fixed seed gives a build the same books on every run, so a failure can be repeated.
  std::mt19937 random{20260103};
  SQLite::Database db;
  std::int64_t bank = 0;
};

TEST_F(ReportWindows, TheStreamedReportIsTheWholeAnswerByteForByte) {
  for (const std::int64_t id : {1, 2}) {
    const std::string expected = json_text(reconciliation_report(db, id));
    for (const PartSizes& cut : {PartSizes{}, PartSizes{0, 1}, PartSizes{0, 23}, PartSizes{0, 100000}}) {
      ReconciliationReportParts parts(id, cut);
      std::string text;
      // The loop needs no body: next adds its part to the same string, so the text has grown into
      // the whole report by the time it returns false.
      while (parts.next(db, text)) {
      }
      EXPECT_EQ(text, expected) << "reconciliation " << id << " in runs of " << cut.entries_per_part;
    }
  }
  // Creating the parts for an unknown id does not fail; the refusal comes with the first call to
  // next, when the database is read.
  ReconciliationReportParts unknown(99);
  std::string text;
  EXPECT_THROW(unknown.next(db, text), Refusal);
}

TEST_F(ReportWindows, ReportWindowsAreSlicesWithTheTotalsOfTheWholeLists) {
  for (const std::int64_t id : {1, 2}) {
    const Json whole = reconciliation_report(db, id);
    const Json& cleared = whole["cleared_lines"];
    const Json& outstanding = whole["outstanding"];
    ASSERT_GT(cleared.size(), 40u);
    Cents cleared_total = 0;
    // Summed in cents over the full list, because each page must carry this total and not the sum
    // of its own rows.
    for (const Json& line : cleared) cleared_total += to_cents(line["debit"]) - to_cents(line["credit"]);
    // Sorted from the reconciliation's own lines, and walked through the entries by date.
    for (const PartSizes& sizes : {PartSizes{}, PartSizes{0, 1}}) {
      // Windows of 11 rows start 9 apart, so neighbours overlap by two, and the last one always
      // reaches past the end of the list. The outstanding list moves by a single row each time,
      // which shows that the two offsets are independent.
      for (std::size_t offset = 0; offset <= cleared.size() + 3; offset += 9) {
        const LinesWindow window{11, static_cast<std::int64_t>(offset), static_cast<std::int64_t>(offset / 9)};
        const Json page = reconciliation_report_page(db, id, window, sizes);
        const std::string where = "reconciliation " + std::to_string(id) + " at " + std::to_string(offset);
        EXPECT_EQ(page["reconciliation"], whole["reconciliation"]) << where;
        EXPECT_EQ(page["cleared_lines"], slice(cleared, offset, 11)) << where;
        EXPECT_EQ(page["outstanding"], slice(outstanding, offset / 9, 11)) << where;
        EXPECT_EQ(page["cleared_count"], cleared.size()) << where;
        EXPECT_EQ(to_cents(page["cleared_total"]), cleared_total) << where;
        EXPECT_EQ(page["outstanding_count"], outstanding.size()) << where;
        EXPECT_EQ(page["offset"], offset) << where;
      }
    }
  }
}

TEST_F(ReportWindows, StatementWindowsAreSlicesOfTheOfferedRows) {
  const Json whole = prepare_statement(db, bank, "2024-12-31");
  const Json& rows = whole["lines"];
  ASSERT_GT(rows.size(), 30u);
  // Windows of 10 rows start 7 apart and the last one runs past the end, while the line count and
  // the heading fields must stay those of the whole statement on every page.
  for (std::size_t offset = 0; offset <= rows.size() + 3; offset += 7) {
    const Json page = prepare_statement_page(db, bank, "2024-12-31", LinesWindow{10, static_cast<std::int64_t>(offset), 0});
    EXPECT_EQ(page["lines"], slice(rows, offset, 10)) << "at " << offset;
    EXPECT_EQ(page["line_count"], rows.size()) << "at " << offset;
    for (const char* key : {"account", "beginning_balance", "beginning_drift", "statement_date", "last_recon"}) {
      EXPECT_EQ(page[key], whole[key]) << key;
    }
  }
}

}  // namespace
}  // namespace quilby
