// Books for the comparison and review tests: the accounts init_db seeds plus
// any made here, and entries of one expense or income line against the bank.
#pragma once

#include <SQLiteCpp/SQLiteCpp.h>

#include <string>

#include "../ledger/payees_fixture.h"
#include "books/money.h"

namespace quilby::test {

class ReviewBooks : public testing_support::BooksTest {
 protected:
  // The id of the account of that code, made with the name and type when new.
  std::int64_t account(const std::string& code, const std::string& name = "", const std::string& type = "expense",
                       const std::string& stored_line = "") {
    SQLite::Statement found(db, "SELECT id FROM accounts WHERE code = ?");
    found.bind(1, code);
    if (found.executeStep()) return found.getColumn(0).getInt64();
    const std::int64_t id = BooksTest::account(code, name, type);
    SQLite::Statement line(db, "UPDATE accounts SET schedule_e_line = ? WHERE id = ?");
    line.bind(1, stored_line);
    line.bind(2, id);
    line.exec();
    return id;
  }

  // An entry moving `cents` from the bank to the expense account (a negative amount credits it).
  std::int64_t expense(const std::string& date, const std::string& tag, const std::string& code, Cents cents,
                       const std::string& description = "Entry") {
    const std::int64_t on = account(code), bank = account("1000");
    return cents < 0 ? entry(date, description, bank, on, tag, -cents) : entry(date, description, on, bank, tag, cents);
  }

  // An entry crediting the income account with `cents` against the bank.
  std::int64_t income(const std::string& date, const std::string& tag, const std::string& code, Cents cents) {
    return expense(date, tag, code, -cents, "Rent");
  }

  void property(const std::string& name) {
    SQLite::Statement add(db, "INSERT INTO properties (name, sort_order) VALUES (?, (SELECT COUNT(*) FROM properties))");
    add.bind(1, name);
    add.exec();
  }
};

}  // namespace quilby::test
