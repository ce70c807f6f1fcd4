#pragma once
// A fresh company database in memory with helpers to enter entries through
// the journal's own functions and to read back what they stored.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "base/json.h"
#include "base/refusal.h"
#include "books/schema.h"
#include "ledger/posting.h"
#include "ledger/transactions.h"

namespace quilby::testing_support {

// What a refused call answered; status 0 when it was not refused.
struct Refused {
  int status = 0;
  std::string message;
  std::string code;
};

inline Refused refusal_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const Refusal& refusal) {
    return {refusal.status(), refusal.what(), refusal.code()};
  }
  return {};
}

// The database error text of a call the closing-date triggers refuse; "" when it ran.
inline std::string database_error_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const SQLite::Exception& error) {
    return error.what();
  }
  return {};
}

class JournalTest : public ::testing::Test {
 protected:
  JournalTest() : db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE) {
    configure_connection(db);
    init_db(db);
    checking = account("1000");
    rent = account("4000");
    utilities = account("6010");
  }

  std::int64_t account(const std::string& code) {
    SQLite::Statement query(db, "SELECT id FROM accounts WHERE code = ?");
    query.bind(1, code);
    if (!query.executeStep()) ADD_FAILURE() << "no account with code " << code;
    return query.getColumn(0).getInt64();
  }

  // A two-line entry debiting `debit_account` through the posting function.
  std::int64_t post(const std::string& date, std::int64_t debit_account, std::int64_t credit_account, Cents amount,
                    const std::string& description = "entry", std::optional<std::string> batch = std::nullopt) {
    Posting posting{.date = date, .description = description, .batch_id = batch};
    posting.lines = {{.account_id = debit_account, .debit = amount}, {.account_id = credit_account, .credit = amount}};
    return post_entry(db, posting);
  }

  // A body for the create and change requests: debit checking, credit rent.
  Json body(const std::string& date, double amount, const std::string& description = "Rent") {
    return {{"date", date},
            {"description", description},
            {"lines", Json::array({{{"account_id", checking}, {"debit", amount}},
                                   {{"account_id", rent}, {"credit", amount}}})}};
  }

  void close_through(const std::string& date) {
    db.exec("UPDATE book_close SET closed_through = '" + date + "' WHERE id = 1");
  }

  std::int64_t count(const std::string& sql) { return db.execAndGet(sql).getInt64(); }

  std::string text(const std::string& sql) { return db.execAndGet(sql).getString(); }

  // The newest audit row as {action, entity, entity_id, summary, detail}.
  Json last_audit() {
    SQLite::Statement query(db,
                            "SELECT action, entity, entity_id, summary, detail FROM audit_log ORDER BY id DESC LIMIT 1");
    if (!query.executeStep()) return nullptr;
    return {{"action", query.getColumn(0).getString()},
            {"entity", query.getColumn(1).getString()},
            {"entity_id", query.getColumn(2).isNull() ? Json() : Json(query.getColumn(2).getInt64())},
            {"summary", query.getColumn(3).getString()},
            {"detail", Json::parse(query.getColumn(4).getString())}};
  }

  SQLite::Database db;
  std::int64_t checking = 0;
  std::int64_t rent = 0;
  std::int64_t utilities = 0;
};

}  // namespace quilby::testing_support
