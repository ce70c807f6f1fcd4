/*
 * Builds the same small set of books in a new in-memory database for each test. The constructor
 * prepares the schema and then books its entries through post, which finds account ids by code
 * with id_of. Tests read db and use listed to widen a few expected balances into the full account
 * list of a statement. Amounts go in as cents and are expected back in currency units, so 10010
 * here is 100.1 there.
 */
#pragma once
// A small company whose statements were worked out by hand: two years of
// entries with a contra asset, a retired income account with history, a batch
// of three deposits, an entry on the last day of March and one after it.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "base/json.h"
#include "books/money.h"
#include "books/schema.h"

namespace quilby::testing_support {

// post does not check that the debits of an entry equal its credits, so whoever adds an entry has
// to keep the two sides equal.
struct FixtureLine {
  std::string code;
  Cents debit;
  Cents credit;
};

class StatementsTest : public ::testing::Test {
 protected:
  StatementsTest() : db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE) {
    configure_connection(db);
    init_db(db);
    // 4950 is created, used once and then retired, so its 50.00 stays in the books while listed
    // leaves the account out. The other codes used below have to come from init_db.
    db.exec("INSERT INTO accounts (code, name, type) VALUES ('4950', 'Old Income', 'income')");
    e0 = post("2024-05-01", "Old consulting", "", {{"1000", 5000, 0}, {"4950", 0, 5000}});
    db.exec("UPDATE accounts SET is_active = 0 WHERE code = '4950'");
    e1 = post("2025-01-02", "Opening balance", "", {{"1000", 1000000, 0}, {"3000", 0, 1000000}});
    e2 = post("2025-06-30", "Lawn equipment", "", {{"1500", 300000, 0}, {"1000", 0, 300000}});
    e3 = post("2025-11-15", "Consulting", "Maple", {{"1000", 150000, 0}, {"4100", 0, 150000}});
    e4 = post("2025-12-31", "Depreciation 2025", "Maple", {{"6200", 60000, 0}, {"1510", 0, 60000}});
    e5 = post("2025-12-31", "Office rent", "", {{"6000", 40000, 0}, {"2100", 0, 40000}});
    e6 = post("2026-01-10", "Sale", "Maple", {{"1000", 10010, 0}, {"4000", 0, 10010}});
    e7 = post("2026-01-20", "Sale", "Oak", {{"1000", 20020, 0}, {"4000", 0, 20020}});
    e8 = post("2026-02-05", "Water", "Oak", {{"6010", 7555, 0}, {"1000", 0, 7555}});
    // Three separate entries of one day share batch b1, 500.00 + 250.25 + 249.75 = 1000.00, split
    // between two property tags.
    e9 = post("2026-03-10", "Acme — rent Maple", "Maple", {{"1000", 50000, 0}, {"4100", 0, 50000}}, "b1");
    e10 = post("2026-03-10", "Acme — rent Oak", "Oak", {{"1000", 25025, 0}, {"4100", 0, 25025}}, "b1");
    e11 = post("2026-03-10", "Acme — rent Maple 2", "Maple", {{"1000", 24975, 0}, {"4100", 0, 24975}}, "b1");
    e12 = post("2026-03-31", "Quarter-end service", "", {{"1010", 30000, 0}, {"4100", 0, 30000}}, {}, "Q1");
    // One day past the quarter: a report up to 2026-03-31 that let this entry in would be off by
    // 999.99.
    e13 = post("2026-04-01", "Sale", "", {{"1000", 99999, 0}, {"4000", 0, 99999}});
  }

  std::int64_t id_of(const std::string& code) {
    SQLite::Statement query(db, "SELECT id FROM accounts WHERE code = ?");
    query.bind(1, code);
    // ADD_FAILURE only records the failure; getColumn then throws because there is no row, and
    // that ends the test.
    if (!query.executeStep()) ADD_FAILURE() << "no account " << code;
    return query.getColumn(0).getInt64();
  }

  // Every active account of the class, in code order, with the given balances
  // (currency units) and 0 for the rest, as the statements list them.
  Json listed(const std::string& type, const std::map<std::string, double>& balances) {
    SQLite::Statement query(db, "SELECT id, code, name FROM accounts WHERE type = ? AND is_active = 1 ORDER BY code");
    query.bind(1, type);
    Json list = Json::array();
    while (query.executeStep()) {
      const std::string code = query.getColumn(1).getString();
      // The accounts drive the loop, so a code in balances that is not an active account of this
      // type adds nothing to the list.
      const auto it = balances.find(code);
      list.push_back({{"id", query.getColumn(0).getInt64()},
                      {"code", code},
                      {"name", query.getColumn(2).getString()},
                      {"balance", it == balances.end() ? 0.0 : it->second}});
    }
    return list;
  }

  SQLite::Database db;
  std::int64_t e0, e1, e2, e3, e4, e5, e6, e7, e8, e9, e10, e11, e12, e13;

 private:
  std::int64_t post(const std::string& date, const std::string& description, const std::string& tag,
                    const std::vector<FixtureLine>& lines, const std::optional<std::string>& batch = {},
                    const std::string& reference = "") {
    SQLite::Statement entry(db,
                            "INSERT INTO transactions (date, description, reference, property_tag, batch_id) "
                            "VALUES (?, ?, ?, ?, ?)");
    entry.bind(1, date);
    entry.bind(2, description);
    entry.bind(3, reference);
    entry.bind(4, tag);
    // An unbound parameter is stored as NULL, so an entry outside a batch has no batch_id.
    if (batch) entry.bind(5, *batch);
    entry.exec();
    // Has to be read before the lines go in, because their inserts replace the last row id.
    const std::int64_t id = db.getLastInsertRowid();
    for (const FixtureLine& line : lines) {
      SQLite::Statement insert(db,
                               "INSERT INTO transaction_lines (transaction_id, account_id, debit, credit, memo) "
                               "VALUES (?, ?, ?, ?, ?)");
      insert.bind(1, id);
      insert.bind(2, id_of(line.code));
      insert.bind(3, line.debit);
      insert.bind(4, line.credit);
      insert.bind(5, line.code + " line");
      insert.exec();
    }
    return id;
  }
};

}  // namespace quilby::testing_support
