/*
 * Runs payees through their whole life: JSON is read by payee_input, written by create_payee or
 * update_payee, read back by find_payee or list_payees, and finally retired. Each test starts with
 * its own in-memory database, so names and audit rows do not carry over between tests. Refusal
 * tests compare status and sentence together and then check that the stored data stayed as it was.
 * Retiring only clears the active flag, so the row can still be found by id and its name stays
 * reserved.
 */
#include "ledger/payees.h"

#include <sstream>

#include "payees_fixture.h"

namespace quilby {
namespace {

using testing_support::BooksTest;
using testing_support::Refused;
using testing_support::refusal_of;

// Flattens a payee into one line so that a single comparison covers many fields and a failure
// prints them readably. Missing optional values print as null. The id is not printed, so two
// payees that differ only there compare equal.
std::string describe(const Payee& p) {
  std::ostringstream out;
  out << "{'" << p.name << "', account " << (p.default_account_id ? std::to_string(*p.default_account_id) : "null")
      << " (" << p.default_account_code.value_or("null") << " " << p.default_account_name.value_or("null")
      << "), notes '" << p.notes << "', active " << p.is_active << ", role " << p.role.value_or("null")
      << ", 1099 " << p.is_1099 << ", address";
  for (const std::string& field : p.address) out << " '" << field << "'";
  return out.str() + "}";
}

class Payees : public BooksTest {
 protected:
  // A refusal can come from reading the body or from writing the row; both pass through here, so
  // refusal tests need not care which step answered.
  std::int64_t create(const std::string& body) { return create_payee(db, payee_input(Json::parse(body))); }

  // The expectation does not end the test, so a missing payee is replaced by an empty one instead
  // of reading an optional that holds nothing. Retired payees are found here too, unlike in
  // listed().
  Payee stored(std::int64_t id) {
    std::optional<Payee> p = find_payee(db, id);
    EXPECT_TRUE(p.has_value()) << "no payee " << id;
    return p.value_or(Payee{});
  }

  std::string listed() {
    std::string names;
    for (const Payee& p : list_payees(db)) names += p.name + ";";
    return names;
  }
};

TEST_F(Payees, CreateStoresEveryFieldAsRead) {
  const std::int64_t account_id = account("8100", "Test Repairs", "expense");
  // The account id is sent as quoted digits and the zip as a bare number, to show that both forms
  // are accepted.
  const std::int64_t id = create(R"({"name": "  Acme Plumbing ", "default_account_id": ")" + std::to_string(account_id) +
                                       R"(", "notes": " keep as sent ", "contact": " Ann ", "addr1": "1 Main St",
      "addr2": null, "city": "Springfield", "state": "IL", "zip": 62701, "country": "US", "phone": " 555-0100 ",
      "tax_id": "12-3456789", "is_1099": true, "role": "vendor"})");
  // Name, contact and phone are trimmed while notes keep their spaces, a null addr2 becomes "" and
  // the zip 62701 becomes text. The empty string after the role fills a member that describe does
  // not print, so its stored value plays no part in the comparison.
  EXPECT_EQ(describe(stored(id)),
            describe(Payee{id, "Acme Plumbing", account_id, " keep as sent ", true, "vendor", "",
                           PayeeAddress{"Ann", "1 Main St", "", "Springfield", "IL", "62701", "US", "555-0100",
                                        "12-3456789"},
                           true, "8100", "Test Repairs"}));
  EXPECT_EQ(audit_rows(), std::vector<std::string>{"create payee " + std::to_string(id) + " Acme Plumbing"});
}

TEST_F(Payees, LooseValuesReadAsNone) {
  struct Case {
    std::string body;
    std::optional<std::int64_t> account;
    std::optional<std::string> role;
    bool is_1099;
  };
  // An account of 0, "" or null means no default account. A role outside the accepted words is
  // dropped rather than refused, and case matters: "Customer" is stored as none but "customer" is
  // kept.
  const std::vector<Case> cases = {
      {R"({"name": "A"})", std::nullopt, std::nullopt, false},
      {R"({"name": "B", "default_account_id": 0, "role": "landlord", "is_1099": false})", std::nullopt, std::nullopt, false},
      {R"({"name": "C", "default_account_id": "", "role": "Customer", "is_1099": 1})", std::nullopt, std::nullopt, true},
      {R"({"name": "D", "default_account_id": null, "role": 3, "is_1099": null})", std::nullopt, std::nullopt, false},
      {R"({"name": "E", "role": "both"})", std::nullopt, "both", false},
      {R"({"name": "F", "role": "customer"})", std::nullopt, "customer", false},
  };
  // Each body has its own name because all six payees go into one database, where a repeated name
  // would be refused.
  for (const Case& c : cases) {
    const Payee p = stored(create(c.body));
    EXPECT_TRUE(p.default_account_id == c.account && p.role == c.role && p.is_1099 == c.is_1099)
        << c.body << " stored " << describe(p);
  }
}

TEST_F(Payees, Refusals) {
  // Takes the name that the two "already exists" cases collide with.
  create(R"({"name": "Acme"})");
  struct Case {
    std::string body;
    Refused refused;
  };
  // The name is trimmed before it is checked, so "   " counts as missing and " Acme " as a
  // duplicate. Text fields differ in strictness: a number is refused as a name or as notes, though
  // a numeric zip is accepted elsewhere. The id 999999 is well formed and fails only when the
  // account is looked up.
  const std::vector<Case> cases = {
      {R"({})", {400, "Payee name is required"}},
      {R"({"name": "   "})", {400, "Payee name is required"}},
      {R"({"name": null})", {400, "Payee name is required"}},
      {R"({"name": 12})", {400, "Payee name must be text."}},
      {R"({"name": "Acme"})", {400, "Payee \"Acme\" already exists"}},
      {R"({"name": " Acme "})", {400, "Payee \"Acme\" already exists"}},
      {R"({"name": "X", "default_account_id": "abc"})", {400, "The default account must be an account id."}},
      {R"({"name": "X", "default_account_id": 1.5})", {400, "The default account must be an account id."}},
      {R"({"name": "X", "default_account_id": true})", {400, "The default account must be an account id."}},
      {R"({"name": "X", "default_account_id": 999999})", {400, "Default account 999999 not found."}},
      {R"({"name": "X", "notes": 5})", {400, "Payee notes must be text."}},
      {R"({"name": "X", "zip": [1]})", {400, "The payee's zip must be text."}},
      {R"({"name": "X", "phone": true})", {400, "The payee's phone must be text."}},
      {R"({"name": "X", "is_1099": "yes"})", {400, "The 1099 flag is_1099 must be true or false."}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusal_of([&] { create(c.body); }), c.refused) << c.body;
  }
  EXPECT_EQ(listed(), "Acme;") << "a refused create wrote nothing";
  // The single row belongs to the first create; refused ones leave no trace in the log.
  EXPECT_EQ(audit_rows().size(), 1u);
}

TEST_F(Payees, ListIsActiveByNameIgnoringCase) {
  const std::int64_t account_id = account("8100", "Test Repairs", "expense");
  create(R"({"name": "beta"})");
  create(R"({"name": "Alpha", "default_account_id": )" + std::to_string(account_id) + "}");
  const std::int64_t gone = create(R"({"name": "Bravo"})");
  create(R"({"name": "charlie"})");
  retire_payee(db, gone);
  // Insertion order would give beta before Alpha, so this result shows the sort as well as the
  // absence of the retired Bravo.
  EXPECT_EQ(listed(), "Alpha;beta;charlie;");
  const Payee alpha = list_payees(db).front();
  // The code and name belong to the linked account; the payee's body held only the id.
  EXPECT_EQ(alpha.default_account_code.value_or("null") + " " + alpha.default_account_name.value_or("null"),
            "8100 Test Repairs");
}

TEST_F(Payees, UpdateReplacesEveryField) {
  const std::int64_t id =
      create(R"({"name": "Acme", "role": "vendor", "is_1099": true, "city": "Springfield", "notes": "n"})");
  // Only the name is sent, so every other field falls back to its empty value: role, city and
  // notes are cleared and the 1099 flag turns false. A caller that wants to keep a field must send
  // it again.
  update_payee(db, id, payee_input(Json::parse(R"({"name": "Acme Tools"})")));
  EXPECT_EQ(describe(stored(id)), describe(Payee{id, "Acme Tools", std::nullopt, "", true, std::nullopt, "", {}, false,
                                                 std::nullopt, std::nullopt}));
  // Keeping its own name is no clash.
  update_payee(db, id, payee_input(Json::parse(R"({"name": "Acme Tools", "role": "both"})")));
  EXPECT_EQ(stored(id).role.value_or("null"), "both");
  // The extra parentheses keep the commas inside the braces from being taken as separate macro
  // arguments.
  EXPECT_EQ(audit_rows(), (std::vector<std::string>{"create payee " + std::to_string(id) + " Acme",
                                                    "update payee " + std::to_string(id) + " Acme Tools",
                                                    "update payee " + std::to_string(id) + " Acme Tools"}));
}

TEST_F(Payees, UpdateRefusals) {
  const std::int64_t id = create(R"({"name": "Acme"})");
  create(R"({"name": "Bolt"})");
  struct Case {
    std::int64_t id;
    std::string body;
    Refused refused;
  };
  // The last case uses an id that was not created here and a name nobody holds, so the missing
  // payee is the only possible reason for its 404.
  const std::vector<Case> cases = {
      {id, R"({"name": "Bolt"})", {400, "Payee \"Bolt\" already exists"}},
      {id, R"({"name": ""})", {400, "Payee name is required"}},
      {id + 100, R"({"name": "Other"})", {404, "Payee not found."}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusal_of([&] { update_payee(db, c.id, payee_input(Json::parse(c.body))); }), c.refused)
        << c.id << " " << c.body;
  }
  EXPECT_EQ(stored(id).name, "Acme");
}

TEST_F(Payees, RetiredNameStaysTaken) {
  const std::int64_t id = create(R"({"name": "Acme"})");
  retire_payee(db, id);
  // Retiring an unknown id does not throw, and it still writes a delete row. With no name to
  // record, the summary is empty, hence the trailing space in the last expected audit line.
  retire_payee(db, id + 100);
  EXPECT_FALSE(stored(id).is_active);
  EXPECT_EQ(listed(), "");
  EXPECT_EQ(refusal_of([&] { create(R"({"name": "Acme"})"); }), (Refused{400, "Payee \"Acme\" already exists"}));
  const std::string key = std::to_string(id);
  EXPECT_EQ(audit_rows(), (std::vector<std::string>{"create payee " + key + " Acme", "delete payee " + key + " Acme",
                                                    "delete payee " + std::to_string(id + 100) + " "}));
}

}  // namespace
}  // namespace quilby
