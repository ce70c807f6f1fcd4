/*
 * Drives the segment, property-day, payee and suggestion endpoints over HTTP against one unlocked
 * company and checks each reply's status and JSON. Requests go through the shared client, while
 * accounts and ledger entries that a case needs first are written straight to the database through
 * get_db. Rows stay in the company from one case to the next, so a check on a whole list holds
 * only while no other case leaves rows of that kind behind.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <SQLiteCpp/SQLiteCpp.h>

#include "book_rows.h"
#include "open_company_suite.h"
#include "test_app.h"
#include "vault/get_db.h"

namespace quilby::test {
namespace {

// One unlocked company for the suite; each case uses names of its own.
class PayeeApiTest : public OpenCompanySuite<PayeeApiTest> {
 protected:
  static void SetUpTestSuite() {
    open_company("Payee Test", "password-payees");
  }
  // Compares the whole body, so a reply with a field beside "error" fails as well as one with
  // another sentence.
  static void expect_refused(const Reply& reply, int status, const std::string& sentence) {
    EXPECT_EQ(reply.status, status) << reply.body;
    EXPECT_EQ(reply.json(), (Json{{"error", sentence}})) << reply.body;
  }

  // The default of false makes a reply object without "success" fail the check.
  static void expect_success(const Reply& reply) {
    EXPECT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.json().value("success", false), true) << reply.body;
  }

  static std::int64_t insert_account(const std::string& code, const std::string& name, const std::string& type) {
    // The test:: prefix is needed because this member hides the free function of the same name.
    return get_db([&](SQLite::Database& db) { return test::insert_account(db, code, name, type); });
  }

  static void insert_entry(const std::string& date, const std::string& description, const std::string& tag,
                           std::int64_t debit_account, std::int64_t credit_account) {
    get_db([&](SQLite::Database& db) { test::insert_entry(db, date, description, tag, debit_account, credit_account, 500); });
  }

};

TEST_F(PayeeApiTest, PropertiesAsSegments) {
  expect_success(client->post("/api/properties", {{"name", " Oak Ave "}}));
  // The slash makes this name span two path parts when it is deleted below, where only its space
  // is percent-encoded.
  expect_success(client->post("/api/properties", {{"name", "Unit 2/North"}}));
  // This name equals the last part of the /api/properties/details route, so the delete below shows
  // that the name can still be addressed.
  expect_success(client->post("/api/properties", {{"name", "details"}}));
  // The first name was sent with spaces around it; this refusal shows that it was trimmed before
  // it was stored and compared.
  expect_refused(client->post("/api/properties", {{"name", "Oak Ave"}}), 400, "A segment with that name already exists");
  expect_refused(client->post("/api/properties", Json::object()), 400, "Segment name is required");
  expect_refused(client->post("/api/properties", {{"name", 7}}), 400, "Segment name must be text.");
  EXPECT_EQ(client->get("/api/properties").json(), (Json{"Oak Ave", "Unit 2/North", "details"}));

  expect_success(client->del("/api/properties/Unit%202/North"));
  expect_success(client->del("/api/properties/details"));
  EXPECT_EQ(client->get("/api/properties").json(), (Json{"Oak Ave"}));

  // Oak Ave exists, so the type code alone causes the refusal; the next request has an unknown
  // name and gets 404 instead.
  expect_refused(client->post("/api/properties/details", {{"name", "Oak Ave"}, {"type_code", "x"}}), 400,
                 "Type must be one of the IRS codes 1-8.");
  expect_refused(client->post("/api/properties/details", {{"name", "Elm"}}), 404, "No property called \"Elm\".");
  expect_success(client->post("/api/properties/details", {{"name", "Oak Ave"}, {"address", " 1 Oak Ave "}, {"type_code", 2}}));
  const Json details = client->get("/api/properties/details").json();
  EXPECT_EQ(details["properties"], (Json::array({{{"name", "Oak Ave"}, {"address", "1 Oak Ave"}, {"type_code", 2}}})))
      << details.dump();
  // Stops the test here on a wrong size, because indexing a const Json array past its end is
  // undefined.
  ASSERT_EQ(details["type_codes"].size(), 8u) << details.dump();
  EXPECT_EQ(details["type_codes"][0], (Json{{"code", 1}, {"label", "Single-family residence"}}));
  EXPECT_EQ(details["type_codes"][7], (Json{{"code", 8}, {"label", "Other"}}));
}

TEST_F(PayeeApiTest, PropertyDays) {
  // An empty fair_days is stored as no value and reads back as null, not as 0.
  expect_success(client->post("/api/property-days",
                              {{"property_tag", "Oak Ave"}, {"year", 2025}, {"fair_days", ""}, {"personal_days", 14}}));
  // 367 is one above the limit. The read that follows still shows null and 14, so the refused
  // request left the row as it was.
  expect_refused(client->post("/api/property-days", {{"property_tag", "Oak Ave"}, {"year", 2025}, {"fair_days", 367}}), 400,
                 "Days must be between 0 and 366.");
  EXPECT_EQ(client->get("/api/property-days?year=2025").json(),
            (Json{{"year", 2025},
                  {"days", Json::array({{{"property_tag", "Oak Ave"}, {"fair_days", nullptr}, {"personal_days", 14}}})}}));
  expect_refused(client->get("/api/property-days?year=abc"), 400, "year must be a number");
  // Only the types are checked, so the case does not pin which year is the default.
  const Json default_year = client->get("/api/property-days").json();
  EXPECT_TRUE(default_year["year"].is_number_integer() && default_year["days"].is_array()) << default_year.dump();
}

TEST_F(PayeeApiTest, PayeeLifecycle) {
  const std::int64_t account = insert_account("8500", "Api Repairs", "expense");
  const std::string account_text = std::to_string(account);
  const Reply created = client->post("/api/payees", Json::parse(R"({"name": "Acme", "default_account_id": )" + account_text +
                                                                R"(, "role": "vendor", "zip": "02134", "is_1099": true})"));
  expect_success(created);
  // A reply without an id gives 0, which the next line rejects before the id goes into the
  // expected row and the paths.
  const std::int64_t id = created.json().value("id", std::int64_t{0});
  ASSERT_GT(id, 0) << created.body;

  // Fields left out of the request come back as empty text, the true flag comes back as 1, and the
  // account's code and name are added from the account row.
  const Json expected = Json::parse(R"({"id": )" + std::to_string(id) + R"(, "name": "Acme", "default_account_id": )" +
                                    account_text + R"(, "notes": "", "is_active": 1, "role": "vendor",
      "default_terms": "", "contact": "", "addr1": "", "addr2": "", "city": "", "state": "", "zip": "02134",
      "country": "", "phone": "", "is_1099": 1, "tax_id": "", "default_account_code": "8500",
      "default_account_name": "Api Repairs"})");
  // Needs Acme to be the only payee listed in the shared company.
  EXPECT_EQ(client->get("/api/payees").json(), Json::array({expected}));

  // The update replaces the whole payee: role and default account are not sent again, so both read
  // back as null.
  expect_success(client->put("/api/payees/" + std::to_string(id), {{"name", "Acme Co"}}));
  const Json changed = client->get("/api/payees").json();
  EXPECT_EQ(changed[0]["name"], "Acme Co") << changed.dump();
  EXPECT_EQ(changed[0]["role"], nullptr) << changed.dump();
  EXPECT_EQ(changed[0]["default_account_code"], nullptr) << changed.dump();

  expect_refused(client->put("/api/payees/999999", {{"name", "Ghost"}}), 404, "Payee not found.");
  expect_refused(client->post("/api/payees", {{"name", " "}}), 400, "Payee name is required");
  // The body is valid JSON but an array, so it is sent raw to reach the check for an object.
  expect_refused(client->send("POST", "/api/payees", "[1]", "application/json"), 400,
                 "Invalid request body (expected a JSON object).");

  expect_success(client->del("/api/payees/" + std::to_string(id)));
  EXPECT_EQ(client->get("/api/payees").json(), Json::array());
  // Deleting took the payee off the list but did not free its name.
  expect_refused(client->post("/api/payees", {{"name", "Acme Co"}}), 400, "Payee \"Acme Co\" already exists");
}

TEST_F(PayeeApiTest, Suggest) {
  const std::int64_t bank = insert_account("8600", "Api Checking", "asset");
  const std::int64_t repairs = insert_account("8610", "Api Home Repairs", "expense");
  const std::int64_t rent = insert_account("8620", "Api Rent", "income");
  // Repairs is on the debit side here and rent on the credit side below, so the suggestion has to
  // find the account opposite the bank on either side.
  insert_entry("2026-01-05", "HOME DEPOT #4122", "Maple St", repairs, bank);
  insert_entry("2026-01-06", "RENT MAPLE ST", "Maple St", bank, rent);

  // The stored text differs in letter case and in its number, and still matches.
  EXPECT_EQ(client->get("/api/suggest?text=Home%20Depot%200555").json(),
            (Json{{"account_id", repairs}, {"property_tag", "Maple St"}, {"score", 3}, {"matches", 1}}));
  // The kind is sent padded and in capitals, so it has to be trimmed and compared without regard
  // to case.
  EXPECT_EQ(client->get("/api/suggest?text=%20rent%20maple%20st&kind=%20INCOME%20").json(),
            (Json{{"account_id", rent}, {"property_tag", "Maple St"}, {"score", 3}, {"matches", 1}}));
  // Blank text, no text, a bare number, a kind that rules out the matching expense account, and
  // unknown words each give an empty object with status 200, not an error.
  for (const std::string query : {"text=%20%20", "", "text=%231234", "text=Home%20Depot&kind=asset", "text=Nothing%20Alike"}) {
    const Reply reply = client->get("/api/suggest?" + query);
    EXPECT_EQ(reply.status, 200) << query << " " << reply.body;
    EXPECT_EQ(reply.json(), Json::object()) << query << " " << reply.body;
  }
}

}  // namespace
}  // namespace quilby::test
