/*
 * Checks how an account path from an import, its levels parted by colons, is matched to the
 * accounts table or added to it, and how a new account gets its code. The fixture gives each test
 * its own in-memory database. A code is picked from those the table already holds, so the tests
 * that compare codes first empty it through only_codes, and the numbers they expect follow from
 * the order in which accounts are added.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <string>
#include <vector>

#include "base/refusal.h"
#include "books/schema.h"
#include "io/account_chain.h"

namespace quilby {
namespace {

class AccountChain : public ::testing::Test {
 protected:
  AccountChain() : db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE) {
    configure_connection(db);
    init_db(db);
  }

  // Stores every code as an expense account, even 1010. The asset case that expects 1020 therefore
  // proves that a code counts as taken whatever the type of its row.
  void only_codes(const std::vector<std::string>& codes) {
    db.exec("DELETE FROM accounts");
    for (const auto& code : codes) {
      SQLite::Statement insert(db, "INSERT INTO accounts (code, name, type) VALUES (?, ?, 'expense')");
      insert.bind(1, code);
      insert.bind(2, "Account " + code);
      insert.exec();
    }
  }

  // (code, name, type, parent name, is_bank, description) of the account.
  std::string describe(std::int64_t id) {
    // The LEFT JOIN keeps a top-level account in the result, and COALESCE is needed because one
    // NULL operand would make the whole || chain NULL.
    SQLite::Statement q(db,
                        "SELECT a.code || '|' || a.name || '|' || a.type || '|' || COALESCE(p.name, '') || '|' || "
                        "a.is_bank || '|' || a.description FROM accounts a LEFT JOIN accounts p ON p.id = a.parent_id "
                        "WHERE a.id = ?");
    q.bind(1, id);
    return q.executeStep() ? q.getColumn(0).getString() : "<none>";
  }

  SQLite::Database db;
};

TEST_F(AccountChain, NextAvailableCodePrefersTensThenOnes) {
  struct Case {
    std::vector<std::string> codes;
    std::string type, expected;
  };
  std::vector<std::string> all_tens;
  for (int code = 6010; code <= 6990; code += 10) all_tens.push_back(std::to_string(code));
  std::vector<std::string> tens_and_first_ones = all_tens;
  tens_and_first_ones.insert(tens_and_first_ones.end(), {"6001", "6002"});
  // In the third case 6000, the five-digit 60100 and 6O30, which has a letter O, do not count, so
  // 6010 is the lowest free ten. With all 99 tens taken the search falls back to 6001.
  const Case cases[] = {
      {{"6010", "6020"}, "expense", "6030"},
      {{}, "income", "4010"},
      {{"6000", "60100", "6O30", "6030"}, "expense", "6010"},
      {all_tens, "expense", "6001"},
      {tens_and_first_ones, "expense", "6003"},
      {{"1010"}, "asset", "1020"},
      {{}, "liability", "2010"},
      {{}, "equity", "3010"},
      {{}, "other", "9010"},
  };
  for (const auto& c : cases) {
    only_codes(c.codes);
    EXPECT_EQ(next_available_code(db, c.type), c.expected) << c.type << " with " << c.codes.size() << " codes";
  }
}

TEST_F(AccountChain, RefusesWhenEveryCodeOfTheClassIsTaken) {
  std::vector<std::string> codes;
  // 6000 stays free here, yet the call must refuse, as the range starts at 6001.
  for (int code = 6001; code <= 6999; ++code) codes.push_back(std::to_string(code));
  only_codes(codes);
  try {
    next_available_code(db, "expense");
    FAIL() << "no refusal";
  } catch (const Refusal& r) {
    EXPECT_EQ(r.status(), 400);
    EXPECT_STREQ(r.what(), "No free account code is left between 6001 and 6999.");
  }
}

TEST_F(AccountChain, CreatesOnlyTheMissingLevels) {
  only_codes({});
  db.exec("INSERT INTO accounts (code, name, type) VALUES ('5000', 'Utilities', 'expense')");
  const auto electric = ensure_account_chain(db, "Utilities:Electric", "expense");
  ASSERT_TRUE(electric);
  EXPECT_EQ(describe(*electric), "6010|Electric|expense|Utilities|0|Imported from CSV");
  // Both levels exist by now, so the same id comes back: spaces around a part are trimmed and the
  // differing type has no effect.
  EXPECT_EQ(ensure_account_chain(db, " Utilities : Electric ", "income"), electric);

  // The empty part between the two colons is dropped. Repairs is created first and takes 6020,
  // which leaves 6030 for Plumbing.
  const auto plumbing = ensure_account_chain(db, "Repairs::Plumbing", "expense");
  ASSERT_TRUE(plumbing);
  EXPECT_EQ(describe(*plumbing), "6030|Plumbing|expense|Repairs|0|Imported from CSV");

  const auto savings = ensure_account_chain(db, "Bank:Money Market Savings", "asset");
  ASSERT_TRUE(savings);
  EXPECT_EQ(describe(*savings), "1020|Money Market Savings|asset|Bank|1|Imported from CSV");

  EXPECT_EQ(ensure_account_chain(db, " : : ", "expense"), std::nullopt);
}

TEST_F(AccountChain, InactiveAccountsAreNotReused) {
  only_codes({});
  // The inactive account still holds its code, so the new one must move on to 6020.
  db.exec("INSERT INTO accounts (code, name, type, is_active) VALUES ('6010', 'Repairs', 'expense', 0)");
  const auto repairs = ensure_account_chain(db, "Repairs", "expense");
  ASSERT_TRUE(repairs);
  EXPECT_EQ(describe(*repairs), "6020|Repairs|expense||0|Imported from CSV");
}

TEST_F(AccountChain, RefusesAnUnknownAccountType) {
  try {
    ensure_account_chain(db, "Repairs", "expenses");
    FAIL() << "no refusal";
  } catch (const Refusal& r) {
    EXPECT_EQ(r.status(), 400);
    EXPECT_STREQ(r.what(), "Account type must be one of asset, liability, equity, income, expense.");
  }
}

}  // namespace
}  // namespace quilby
