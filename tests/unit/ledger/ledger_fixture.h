/*
 * Each test gets its own database, because the constructor opens and sets one up for each fixture
 * object. Account ids come from the chart that init_db leaves behind, looked up by code, and then
 * go into the lines handed to post. post writes the rows as given and does not compare debits with
 * credits, so a test has to pass balanced lines itself.
 */
#pragma once
// A fresh company database in memory, and a way to post entries straight into
// it so tests of the chart and the balances need no posting code.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "books/money.h"
#include "books/schema.h"

namespace quilby::testing_support {

struct Line {
  std::int64_t account_id;
  Cents debit;
  Cents credit;
};

class LedgerTest : public ::testing::Test {
 protected:
  LedgerTest() : db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE) {
    configure_connection(db);
    init_db(db);
  }

  std::int64_t account_id(const std::string& code) {
    SQLite::Statement query(db, "SELECT id FROM accounts WHERE code = ?");
    query.bind(1, code);
    // ADD_FAILURE marks the test failed but carries on, since gtest's fatal assertions need a
    // function returning void.
    if (!query.executeStep()) ADD_FAILURE() << "no account with code " << code;
    return query.getColumn(0).getInt64();
  }

  std::int64_t post(const std::string& date, const std::vector<Line>& lines, const std::string& reference = "") {
    SQLite::Statement entry(db, "INSERT INTO transactions (date, description, reference) VALUES (?, 'test', ?)");
    entry.bind(1, date);
    entry.bind(2, reference);
    entry.exec();
    // Read before the lines go in, because each later insert replaces the connection's last row
    // id.
    const std::int64_t id = db.getLastInsertRowid();
    for (const Line& line : lines) {
      SQLite::Statement insert(db,
                               "INSERT INTO transaction_lines (transaction_id, account_id, debit, credit) "
                               "VALUES (?, ?, ?, ?)");
      insert.bind(1, id);
      insert.bind(2, line.account_id);
      insert.bind(3, line.debit);
      insert.bind(4, line.credit);
      insert.exec();
    }
    return id;
  }

  SQLite::Database db;
};

}  // namespace quilby::testing_support
