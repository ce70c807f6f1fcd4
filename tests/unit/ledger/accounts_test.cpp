/*
 * Tests the chart of accounts on the database of LedgerTest: creating, changing, retiring and
 * listing accounts, and the balance and next check number that account_check_info derives from
 * posted entries. A typical test builds an AccountInput with the small helpers, sends it to
 * create_account or update_account, then reads the row back through stored. Fields left out of a
 * change matter as much as those sent. The last test needs no database and checks the rules by
 * type alone.
 */
#include "ledger/accounts.h"

#include <functional>
#include <sstream>

#include "base/refusal.h"
#include "ledger_fixture.h"

namespace quilby {
namespace {

using testing_support::LedgerTest;
using testing_support::Line;

// Parent, bank flag and Schedule E line stay unset unless a with_ helper below fills one in. Those
// helpers work on a copy, so a shared base input is not altered.
AccountInput input(std::string code, std::string name, std::string type) {
  AccountInput in;
  in.code = std::move(code);
  in.name = std::move(name);
  in.type = std::move(type);
  return in;
}

AccountInput with_line(AccountInput in, std::string line) {
  in.schedule_e_line = std::move(line);
  return in;
}

AccountInput with_bank(AccountInput in, bool bank) {
  in.is_bank = bank;
  return in;
}

AccountInput with_parent(AccountInput in, std::int64_t parent) {
  in.parent_id = parent;
  return in;
}

// created_at is left out, so two accounts can be compared as text without knowing the insertion
// time. Quotes around the strings make leading and trailing blanks visible in a failure.
std::string describe(const Account& a) {
  std::ostringstream out;
  out << "{id " << a.id << ", code '" << a.code << "', name '" << a.name << "', type " << a.type << ", description '"
      << a.description << "', active " << a.is_active << ", parent "
      << (a.parent_id ? std::to_string(*a.parent_id) : "none") << ", line '" << a.schedule_e_line << "', bank "
      << a.is_bank << "}";
  return out.str();
}

std::string describe(const std::vector<Account>& accounts) {
  std::string out;
  for (const Account& a : accounts) out += describe(a) + "\n";
  return out;
}

class Accounts : public LedgerTest {
 protected:
  // ASSERT_TRUE returns without a value and would not compile here, so a missing account is
  // recorded as a failure and a default Account comes back, which lets the test go on without
  // reading an empty optional.
  Account stored(std::int64_t id) {
    std::optional<Account> a = find_account(db, id);
    EXPECT_TRUE(a.has_value()) << "no account " << id;
    return a.value_or(Account{});
  }

  Account stored(const std::string& code) { return stored(account_id(code)); }
};

struct RefusalCase {
  std::string what;
  std::function<void(SQLite::Database&, std::int64_t checking)> act;
  int status;
  std::string message;
};

TEST_F(Accounts, RefusalsAnswerTheirStatusAndSentenceAndChangeNothing) {
  const std::int64_t checking = account_id("1000");
  post("2026-01-05", {{checking, 5000, 0}, {account_id("4000"), 0, 5000}});
  // Several rows pin an order or a distinction: the code is checked before name and type, types
  // match by exact case, and blanks alone count as missing. The retire case is refused because of
  // the entry posted above.
  const std::vector<RefusalCase> cases = {
      {"create with blank code", [](auto& db, auto) { create_account(db, input("  ", "Cash", "asset")); },
       400, "An account code is required."},
      {"create with blank name", [](auto& db, auto) { create_account(db, input("1060", " \t", "asset")); },
       400, "An account name is required."},
      {"create with an unknown type", [](auto& db, auto) { create_account(db, input("1060", "Cash", "Asset")); },
       400, "Account type must be one of asset, liability, equity, income, expense."},
      {"create with an empty type", [](auto& db, auto) { create_account(db, input("1060", "Cash", "")); },
       400, "Account type must be one of asset, liability, equity, income, expense."},
      {"code checked before name and type", [](auto& db, auto) { create_account(db, input("", "", "x")); },
       400, "An account code is required."},
      {"create a code of the default chart", [](auto& db, auto) { create_account(db, input("1000", "Dup", "asset")); },
       400, "Account code 1000 already exists"},
      {"create under a missing parent",
       [](auto& db, auto) { create_account(db, with_parent(input("1060", "Cash", "asset"), 9999)); },
       400, "Parent account 9999 not found."},
      {"change a missing account", [](auto& db, auto) { update_account(db, 9999, input("9999", "X", "asset")); },
       404, "Account not found."},
      {"change to another account's code",
       [](auto& db, auto id) { update_account(db, id, input("1010", "Checking Account", "asset")); },
       400, "Account code 1010 already exists"},
      {"change with an unknown line, trimmed in the message",
       [](auto& db, auto id) { update_account(db, id, with_line(input("1000", "Checking", "asset"), " bogus ")); },
       400, "Unknown Schedule E line: bogus"},
      {"the income line is not assignable",
       [](auto& db, auto id) {
         update_account(db, id, with_line(input("1000", "Checking", "asset"), "rents_received"));
       },
       400, "Unknown Schedule E line: rents_received"},
      {"change with a blank name", [](auto& db, auto id) { update_account(db, id, input("1000", "", "asset")); },
       400, "An account name is required."},
      {"retire an account with lines", [](auto& db, auto id) { retire_account(db, id); },
       400, "This account has transactions and cannot be deleted. You can deactivate it instead."},
      {"check info of a missing account", [](auto& db, auto) { account_check_info(db, 9999); },
       404, "Account not found."},
  };
  // One snapshot serves the whole loop. A case that wrote something and then threw would pass its
  // status and message checks but show up in the comparison after the loop.
  const std::vector<Account> before = list_accounts(db);
  for (const RefusalCase& c : cases) {
    try {
      c.act(db, checking);
      ADD_FAILURE() << c.what << ": no refusal, expected " << c.status << " \"" << c.message << "\"";
    } catch (const Refusal& r) {
      EXPECT_EQ(r.status(), c.status) << c.what << ": \"" << r.what() << "\"";
      EXPECT_EQ(std::string(r.what()), c.message) << c.what;
    }
  }
  EXPECT_EQ(describe(list_accounts(db)), describe(before));
}

TEST_F(Accounts, CreateStoresWhatWasSentAndListsByCodeAsText) {
  // The blanks around the name and the description must come back unchanged, unlike those around a
  // Schedule E line, which are trimmed.
  AccountInput cash = with_bank(input("10000", "  Till ", "asset"), true);
  cash.description = " front desk ";
  create_account(db, cash);
  create_account(db, with_parent(input("2110", "Visa", "liability"), account_id("2100")));
  const Account till = stored("10000");
  EXPECT_EQ(describe(till), describe(Account{till.id, "10000", "  Till ", "asset", " front desk ", true,
                                             till.created_at, std::nullopt, "", true}));
  EXPECT_FALSE(till.created_at.empty());
  EXPECT_EQ(stored("2110").parent_id, account_id("2100"));

  std::vector<std::string> codes;
  for (const Account& a : list_accounts(db)) codes.push_back(a.code);
  // Codes sort as text, character by character, so 10000 falls between 1000 and 1010.
  const std::vector<std::string> start(codes.begin(), codes.begin() + 3);
  EXPECT_EQ(start, (std::vector<std::string>{"1000", "10000", "1010"}));
  EXPECT_EQ(codes.size(), 44u);
}

// The first_ fields describe the account as created, the new_ fields the change applied to it;
// expected is the flag after both.
struct BankCase {
  std::string what;
  std::string first_type;
  std::optional<bool> first_bank;
  std::string new_type;
  std::optional<bool> new_bank;  // nullopt: the change does not mention the flag
  bool expected;
};

TEST_F(Accounts, BankFlagOnlyOnAssetsAndClearedByAnotherType) {
  // The flag survives only where the new type is asset. There a change that omits it keeps the
  // stored value, and one that sends true or false replaces it; for another type even an explicit
  // true ends as false.
  const std::vector<BankCase> cases = {
      {"liability created as bank", "liability", true, "liability", std::nullopt, false},
      {"asset created as bank keeps it when not mentioned", "asset", true, "asset", std::nullopt, true},
      {"asset created without the flag", "asset", std::nullopt, "asset", std::nullopt, false},
      {"asset turned bank", "asset", false, "asset", true, true},
      {"bank turned off", "asset", true, "asset", false, false},
      {"bank changed to expense though the body says bank", "asset", true, "expense", true, false},
      {"bank changed to equity without the flag", "asset", true, "equity", std::nullopt, false},
      {"income changed to asset asking for the flag", "income", std::nullopt, "asset", true, true},
  };
  // A fresh code per case, 7000 to 7007, because creating a code that exists is refused.
  int code = 7000;
  for (const BankCase& c : cases) {
    const std::string account_code = std::to_string(code++);
    AccountInput first = input(account_code, "Account " + account_code, c.first_type);
    first.is_bank = c.first_bank;
    create_account(db, first);
    const std::int64_t id = account_id(account_code);
    // The account's own code is sent again, which must not count as a duplicate.
    AccountInput change = input(account_code, first.name, c.new_type);
    change.is_bank = c.new_bank;
    update_account(db, id, change);
    EXPECT_EQ(stored(id).is_bank, c.expected) << c.what << ": " << describe(stored(id));
  }
}

TEST_F(Accounts, ScheduleELineKeptClearedOrReplacedOnChange) {
  const std::int64_t id = account_id("6020");
  const AccountInput base = input("6020", "Insurance", "expense");
  struct Step {
    std::optional<std::string> line;  // nullopt: the change does not carry the key
    std::string expected;
  };
  // The steps share one account, so their order matters: the absent key in the second step keeps
  // the repairs stored by the first, while the empty string in the fourth clears the line.
  const std::vector<Step> steps = {
      {" repairs\t", "repairs"}, {std::nullopt, "repairs"}, {"other", "other"},
      {"", ""},                  {"insurance", "insurance"},
  };
  for (const Step& step : steps) {
    AccountInput change = base;
    change.schedule_e_line = step.line;
    update_account(db, id, change);
    EXPECT_EQ(stored(id).schedule_e_line, step.expected) << "after line " << step.line.value_or("<absent>");
  }
  EXPECT_THROW(update_account(db, id, with_line(base, "nope")), Refusal);
  EXPECT_EQ(stored(id).schedule_e_line, "insurance");
}

TEST_F(Accounts, ChangeRewritesEveryFieldAndTypeAppliesToHistory) {
  const std::int64_t id = account_id("1900");
  // Posted lines do not stop an account from taking a new code and type, though they do stop it
  // from being retired.
  post("2025-03-01", {{id, 1200, 0}, {account_id("3000"), 0, 1200}});
  AccountInput change = with_parent(input("1910", "Deposits paid", "liability"), account_id("1000"));
  change.description = "moved";
  update_account(db, id, change);
  const Account a = stored(id);
  EXPECT_EQ(describe(a), describe(Account{id, "1910", "Deposits paid", "liability", "moved", true, a.created_at,
                                          account_id("1000"), "", false}));
  // A change without a parent clears the stored one. This differs from the bank flag and the
  // Schedule E line, where an absent value keeps what is stored.
  change.parent_id.reset();
  update_account(db, id, change);
  EXPECT_EQ(stored(id).parent_id, std::nullopt);
}

TEST_F(Accounts, RetireHidesOnlyAccountsWithoutLines) {
  const std::int64_t used = account_id("6010");
  const std::int64_t unused = account_id("6070");
  post("2026-02-01", {{used, 900, 0}, {account_id("1000"), 0, 900}});

  EXPECT_THROW(retire_account(db, used), Refusal);
  // Retiring keeps the row: the unused account is still found by id, now inactive, while the
  // listing leaves it out.
  retire_account(db, unused);
  retire_account(db, 9999);  // no such account: nothing to do

  auto listed = [&](std::int64_t id) {
    for (const Account& a : list_accounts(db)) {
      if (a.id == id) return true;
    }
    return false;
  };
  EXPECT_TRUE(listed(used)) << describe(list_accounts(db));
  EXPECT_TRUE(stored(used).is_active);
  EXPECT_FALSE(listed(unused)) << describe(list_accounts(db));
  EXPECT_EQ(describe(stored(unused)), describe(Account{unused, "6070", "Meals & Entertainment", "expense", "", false,
                                                       stored(unused).created_at, std::nullopt, "", false}));
}

TEST_F(Accounts, SplitMarkerIsNeverListed) {
  // The match on the marker is exact, so the lower-case name is listed. The marker account itself
  // is hidden from the listing, but a lookup by id still finds it.
  create_account(db, input("9999", "-SPLIT-", "asset"));
  create_account(db, input("9998", "-split-", "asset"));
  std::vector<std::string> names;
  for (const Account& a : list_accounts(db)) names.push_back(a.name);
  EXPECT_EQ(std::count(names.begin(), names.end(), "-SPLIT-"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "-split-"), 1);
  EXPECT_TRUE(find_account(db, account_id("9999")).has_value());
}

TEST_F(Accounts, CheckInfoNextNumberFromDigitReferencesOfPayments) {
  const std::int64_t checking = account_id("1000");
  const std::int64_t rent = account_id("6000");
  const std::int64_t sales = account_id("4000");
  struct Case {
    std::string what;
    std::vector<std::pair<std::string, bool>> references;  // reference, credits the account
    std::string expected;
  };
  // The result is the highest counted number plus one: 101 and 0102 give 103. A reference counts
  // if it is one to nine digits and nothing else, so the ten-digit one, 12a and the 98 with a
  // leading blank drop out and 99 gives 100. The answer itself may reach ten digits. A highest
  // number of zero gives an empty result.
  const std::vector<Case> cases = {
      {"no payments", {}, ""},
      {"leading zeros dropped", {{"101", true}, {"0102", true}, {"ACH", true}}, "103"},
      {"deposits do not count", {{"101", true}, {"500", false}}, "102"},
      {"only digits, at most nine", {{"12a", true}, {"1234567890", true}, {"99", true}, {" 98", true}}, "100"},
      {"nine digits allowed", {{"999999999", true}}, "1000000000"},
      {"only zero", {{"0", true}, {"000", true}}, ""},
      {"no all-digit references", {{"ACH", true}, {"EFT-2", true}, {"", true}}, ""},
  };
  int code = 1060;
  for (const Case& c : cases) {
    // Each case on its own bank account, so references do not mix.
    const std::string account_code = std::to_string(code++);
    create_account(db, with_bank(input(account_code, "Bank " + account_code, "asset"), true));
    const std::int64_t bank = account_id(account_code);
    for (const auto& [reference, payment] : c.references) {
      // A payment credits the bank account and a deposit debits it, which is how the deposit
      // reference 500 is kept out of the check numbers.
      if (payment) {
        post("2026-01-10", {{rent, 100, 0}, {bank, 0, 100}}, reference);
      } else {
        post("2026-01-10", {{bank, 100, 0}, {sales, 0, 100}}, reference);
      }
    }
    EXPECT_EQ(account_check_info(db, bank).next_check, c.expected) << c.what;
  }
  EXPECT_EQ(account_check_info(db, checking).next_check, "");
}

TEST_F(Accounts, CheckInfoBalanceIncludesFutureEntriesWithNormalSign) {
  const std::int64_t checking = account_id("1000");
  const std::int64_t card = account_id("2100");
  post("2026-01-01", {{checking, 100000, 0}, {account_id("3000"), 0, 100000}});
  post("2099-12-31", {{account_id("6000"), 25050, 0}, {checking, 0, 25050}}, "7");
  post("2026-02-01", {{account_id("6300"), 1500, 0}, {card, 0, 1500}});
  // Checking is 100000 debit less 25050 credit, so 74950, with the entry dated 2099 counted; its
  // reference 7 also leads to 8. The card is a liability, so its 1500 credit reads as a positive
  // 1500, not as -1500.
  const CheckInfo bank = account_check_info(db, checking);
  EXPECT_EQ(bank.balance, 74950);
  EXPECT_EQ(bank.next_check, "8");
  EXPECT_EQ(account_check_info(db, card).balance, 1500);
  EXPECT_EQ(account_check_info(db, account_id("1010")).balance, 0);
}

TEST(AccountTypes, ClassesSignsAndBankRule) {
  struct Case {
    std::string type;
    bool known;
    int sign;
    bool bank;
  };
  // Sign 1 marks types whose balance grows by debits, -1 those that grow by credits. An unknown or
  // empty type also answers 1, so the sign does not tell whether a type is valid; is_account_type
  // does.
  const std::vector<Case> cases = {
      {"asset", true, 1, true},      {"liability", true, -1, false}, {"equity", true, -1, false},
      {"income", true, -1, false},   {"expense", true, 1, false},    {"Asset", false, 1, false},
      {"", false, 1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_account_type(c.type), c.known) << c.type;
    EXPECT_EQ(normal_sign(c.type), c.sign) << c.type;
    EXPECT_EQ(may_be_bank(c.type), c.bank) << c.type;
  }
}

}  // namespace
}  // namespace quilby
