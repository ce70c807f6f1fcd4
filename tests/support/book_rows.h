#pragma once
// Rows written straight into the books' tables, for tests that need books in
// a shape no route makes (or must not depend on the routes they test).

#include <cstdint>
#include <string>
#include <tuple>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace quilby::test {

inline std::int64_t insert_account(SQLite::Database& db, const std::string& code, const std::string& name,
                                   const std::string& type) {
  SQLite::Statement insert(db, "INSERT INTO accounts (code, name, type) VALUES (?, ?, ?)");
  insert.bind(1, code);
  insert.bind(2, name);
  insert.bind(3, type);
  insert.exec();
  return db.getLastInsertRowid();
}

// One entry: `amount` cents debited to `debit_account`, credited to `credit_account`.
inline std::int64_t insert_entry(SQLite::Database& db, const std::string& date, const std::string& description,
                                 const std::string& tag, std::int64_t debit_account, std::int64_t credit_account,
                                 std::int64_t amount) {
  SQLite::Statement insert(db, "INSERT INTO transactions (date, description, property_tag) VALUES (?, ?, ?)");
  insert.bind(1, date);
  insert.bind(2, description);
  insert.bind(3, tag);
  insert.exec();
  const std::int64_t id = db.getLastInsertRowid();
  for (auto [account_id, debit, credit] :
       {std::tuple{debit_account, amount, std::int64_t{0}}, std::tuple{credit_account, std::int64_t{0}, amount}}) {
    SQLite::Statement line(db, "INSERT INTO transaction_lines (transaction_id, account_id, debit, credit) VALUES (?, ?, ?, ?)");
    line.bind(1, id);
    line.bind(2, account_id);
    line.bind(3, debit);
    line.bind(4, credit);
    line.exec();
  }
  return id;
}

}  // namespace quilby::test
