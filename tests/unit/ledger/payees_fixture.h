#pragma once
// A fresh company database in memory, entries written with plain inserts, the
// audit rows read back, and a way to run a call expecting a refusal.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "base/refusal.h"
#include "book_rows.h"
#include "books/schema.h"

namespace quilby::testing_support {

struct Refused {
  int status = 0;  // 0: nothing was refused
  std::string sentence;
  bool operator==(const Refused&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Refused& r) {
  return out << "{" << r.status << ", \"" << r.sentence << "\"}";
}

inline Refused refusal_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const Refusal& r) {
    return {r.status(), r.what()};
  }
  return {};
}

class BooksTest : public ::testing::Test {
 protected:
  BooksTest() : db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE) {
    configure_connection(db);
    init_db(db);
  }

  std::int64_t account(const std::string& code, const std::string& name, const std::string& type) {
    return test::insert_account(db, code, name, type);
  }

  // One entry: `amount` cents debited to `debit_account`, credited to `credit_account`.
  std::int64_t entry(const std::string& date, const std::string& description, std::int64_t debit_account,
                     std::int64_t credit_account, const std::string& tag = "", std::int64_t amount = 1000) {
    return test::insert_entry(db, date, description, tag, debit_account, credit_account, amount);
  }

  // "action entity entity_id summary" per row, oldest first; entity_id "-" when null.
  std::vector<std::string> audit_rows() {
    SQLite::Statement query(db,
                            "SELECT action || ' ' || entity || ' ' || COALESCE(CAST(entity_id AS TEXT), '-') || ' ' || "
                            "summary FROM audit_log ORDER BY id");
    std::vector<std::string> rows;
    while (query.executeStep()) rows.push_back(query.getColumn(0).getString());
    return rows;
  }

  SQLite::Database db;
};

}  // namespace quilby::testing_support
