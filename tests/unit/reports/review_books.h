// Books for the comparison and review tests: the accounts init_db seeds plus
// any made here, and entries of one expense or income line against the bank.
#pragma once

#include <SQLiteCpp/SQLiteCpp.h>

#include <string>

#include "books/money.h"
#include "books/schema.h"

namespace quilby::test {

class ReviewBooks {
 public:
  ReviewBooks() { init_db(db); }

  // The id of the account of that code, made with the name and type when new.
  std::int64_t account(const std::string& code, const std::string& name = "", const std::string& type = "expense",
                       const std::string& stored_line = "") {
    SQLite::Statement found(db, "SELECT id FROM accounts WHERE code = ?");
    found.bind(1, code);
    if (found.executeStep()) return found.getColumn(0).getInt64();
    SQLite::Statement made(db, "INSERT INTO accounts (code, name, type, schedule_e_line) VALUES (?, ?, ?, ?)");
    made.bind(1, code);
    made.bind(2, name);
    made.bind(3, type);
    made.bind(4, stored_line);
    made.exec();
    return db.getLastInsertRowid();
  }

  // An entry moving `cents` from the bank to the expense account (a negative amount credits it).
  std::int64_t expense(const std::string& date, const std::string& tag, const std::string& code, Cents cents,
                       const std::string& description = "Entry") {
    return post(date, tag, description, account(code), cents);
  }

  // An entry crediting the income account with `cents` against the bank.
  std::int64_t income(const std::string& date, const std::string& tag, const std::string& code, Cents cents) {
    return post(date, tag, "Rent", account(code), -cents);
  }

  void property(const std::string& name) {
    SQLite::Statement add(db, "INSERT INTO properties (name, sort_order) VALUES (?, (SELECT COUNT(*) FROM properties))");
    add.bind(1, name);
    add.exec();
  }

  SQLite::Database db{":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE};

 private:
  // Debits `account_id` with `cents` (credits it when negative) and the bank the other way.
  std::int64_t post(const std::string& date, const std::string& tag, const std::string& description,
                    std::int64_t account_id, Cents cents) {
    SQLite::Statement entry(db, "INSERT INTO transactions (date, description, property_tag) VALUES (?, ?, ?)");
    entry.bind(1, date);
    entry.bind(2, description);
    entry.bind(3, tag);
    entry.exec();
    const std::int64_t id = db.getLastInsertRowid();
    const Cents size = cents < 0 ? -cents : cents;
    SQLite::Statement line(db, "INSERT INTO transaction_lines (transaction_id, account_id, debit, credit) VALUES (?, ?, ?, ?)");
    for (const auto& [on, debit] : {std::pair{account_id, cents > 0}, std::pair{account("1000"), cents < 0}}) {
      line.bind(1, id);
      line.bind(2, on);
      line.bind(3, debit ? size : 0);
      line.bind(4, debit ? 0 : size);
      line.exec();
      line.reset();
    }
    return id;
  }
};

}  // namespace quilby::test
