#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "open_company_suite.h"
#include "test_app.h"
#include "vault/get_db.h"

namespace quilby::test {
namespace {

// One unlocked company for the suite; each case uses its own properties.
class DepreciationApiTest : public OpenCompanySuite<DepreciationApiTest> {
 protected:
  static void SetUpTestSuite() { open_company("Depreciation Test", "password-depreciation"); }
  // Reopens the books after every case, including one that stopped early. A closing date left
  // behind would make later postings into those years fail.
  void TearDown() override { client->post("/api/book-close", {{"closed_through", ""}}); }

  // Builds a valid item with no land value, so the whole cost is depreciated unless a case changes
  // it. Cost is Json because both text and numbers have to be accepted.
  static Json item(const std::string& tag, const Json& cost, const std::string& placed,
                   const std::string& kind = "residential_building") {
    return {{"property_tag", tag}, {"description", "House"}, {"kind", kind}, {"cost", cost}, {"land", "0"},
            {"placed_on", placed}};
  }

  static std::int64_t add(const Json& body) {
    const Reply reply = client->post("/api/depreciation", body);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json().value("id", std::int64_t{0});
  }

  // Returns the item's row with the figures for the given year, or null when it is not listed,
  // which is how a deletion is confirmed.
  static Json listed(std::int64_t id, int year) {
    const Json answer = client->get("/api/depreciation?year=" + std::to_string(year)).json();
    for (const Json& row : answer["items"]) {
      if (row["id"] == id) return row;
    }
    return nullptr;
  }

  // The lines of an entry as (account code, debit, credit, memo).
  static Json lines_of(std::int64_t transaction_id) {
    // Finds the entry among at most 1000 transactions and returns null if it is not there. Amounts
    // are in dollars here, unlike the cents in the ledger tables.
    const Json entries = client->get("/api/transactions?limit=1000").json();
    for (const Json& row : entries) {
      if (row["id"] != transaction_id) continue;
      Json lines = Json::array();
      for (const Json& l : row["lines"]) lines.push_back({l["account_code"], l["debit"], l["credit"], l["memo"]});
      return {{"date", row["date"]}, {"description", row["description"]}, {"notes", row["notes"]},
              {"property_tag", row["property_tag"]}, {"lines", lines}};
    }
    return nullptr;
  }
};

// The building has a basis of 100,000 - 20,000 = 80,000, or 2,909.09 a year over 27.5 years.
// Placed in March 2020 at mid-month, it earns 9.5 months that year (2,303.03) and five full years
// by the end of 2025, giving 16,848.48. The total through 2026 rounds to 19,757.58, so that year
// shows 2,909.10, a cent above the plain yearly amount.
TEST_F(DepreciationApiTest, ListingCarriesTheYearsFigures) {
  Json body = item("Maple", "100000", "2020-03-15");
  body["land"] = 20000;
  body["description"] = "  Main house ";
  const std::int64_t id = add(body);
  const Json row = listed(id, 2026);
  ASSERT_TRUE(row.is_object());
  EXPECT_EQ(row["description"], "Main house");
  EXPECT_EQ(row["cost_cents"], 10'000'000);
  EXPECT_EQ(row["convention"], "mid-month");
  EXPECT_EQ(row["life_years"], 27.5);
  EXPECT_EQ(row["disposed_on"], nullptr);
  EXPECT_EQ(row["kind_label"], "Residential rental building");
  EXPECT_EQ(row["basis"], 80000.0);
  EXPECT_EQ(row["this_year"], 2909.10);
  EXPECT_EQ(row["prior"], 16848.48);
  EXPECT_EQ(row["fully_depreciated"], false);

  // A year that cannot be read does not fail the listing; the answer still carries a whole number
  // as its year.
  const Json answer = client->get("/api/depreciation?year=abc").json();
  EXPECT_EQ(answer["kinds"].size(), 6u);
  EXPECT_EQ(answer["kinds"][5], Json({{"key", "other"}, {"label", "Other (life set by hand)"}, {"life_years", 0.0},
                                      {"convention", "half-year"}}));
  EXPECT_TRUE(answer["year"].is_number_integer());

  // The life of 3 sent with an appliance is ignored in favour of 5 years. With half a year in
  // 2023, the 1,200.00 is used up during 2028, so 2029 shows nothing remaining.
  body = item("Maple", 1200, "2023-07-01", "appliance");
  body["life_years"] = 3;
  const std::int64_t fridge = add(body);
  EXPECT_EQ(listed(fridge, 2024)["life_years"], 5.0) << "only 'other' takes a life by hand";
  EXPECT_EQ(listed(fridge, 2029)["fully_depreciated"], true);
  EXPECT_EQ(listed(fridge, 2029)["remaining"], 0.0);

  // The same body with kind "other" now uses its life of 3 years, so a full year becomes 1,200 / 3
  // = 400.00.
  body["kind"] = "other";
  EXPECT_EQ(client->put("/api/depreciation/" + std::to_string(fridge), body).json(), Json({{"success", true}}));
  EXPECT_EQ(listed(fridge, 2024)["life_years"], 3.0);
  EXPECT_EQ(listed(fridge, 2024)["this_year"], 400.0);
  EXPECT_EQ(client->del("/api/depreciation/" + std::to_string(fridge)).json(), Json({{"success", true}}));
  EXPECT_TRUE(listed(fridge, 2024).is_null());

  // The newest row comes first, so index 0 is the deletion and index 1 the update before it.
  const Json audit = client->get("/api/audit-log?limit=3").json();
  EXPECT_EQ(audit[0]["summary"], "House");
  EXPECT_EQ(audit[1]["summary"], "Maple: House");
  EXPECT_EQ(audit[1]["action"], "update");
  EXPECT_EQ(audit[1]["entity"], "depreciation_item");
  client->del("/api/depreciation/" + std::to_string(id));  // leaves the later years to the other cases
}

TEST_F(DepreciationApiTest, RefusalsAnswerStatusAndSentence) {
  const Json good = item("Oak", 1000, "2024-01-01");
  auto with = [&](const std::string& key, const Json& value) {
    Json body = good;
    body[key] = value;
    return body;
  };
  struct Case {
    Json body;
    std::string error;
  };
  // Several values sit right at a limit: land equal to the cost leaves nothing to depreciate, and
  // a disposal on 2023-12-31 is one day before the item was placed in service. The last case needs
  // two changed fields, so it builds its body in place, since the helper changes only one.
  const std::vector<Case> cases = {
      {with("property_tag", "  "), "Choose which property this belongs to."},
      {with("description", ""), "Give it a description, e.g. \"Roof replaced 2024\"."},
      {with("kind", "boat"), "Unknown asset type: boat"},
      {with("cost", "12a"), "Cost and land value must be amounts."},
      {with("land", true), "Cost and land value must be amounts."},
      {with("cost", "1e30"), "Amounts are limited to 999,999,999,999.99 (got '1e30')."},
      {with("cost", 0), "Cost must be more than zero."},
      {with("land", -1), "Land value cannot be negative."},
      {with("land", 1000), "The land value has to be less than the total cost — there would be nothing left to depreciate."},
      {with("placed_on", "2024-02-30"), "Placed in service needs a date."},
      {with("disposed_on", "later"), "Disposed needs a date, or leave it empty."},
      {with("disposed_on", "2023-12-31"), "Disposed cannot be before it was placed in service."},
      {with("kind", "other"), "Give a life in years between 0 and 50."},
      {[&] { Json b = with("kind", "other"); b["life_years"] = 50.5; return b; }(), "Give a life in years between 0 and 50."},
  };
  for (const Case& c : cases) {
    const Reply reply = client->post("/api/depreciation", c.body);
    EXPECT_EQ(reply.status, 400) << c.body.dump();
    EXPECT_EQ(reply.json().value("error", ""), c.error) << c.body.dump();
  }
  // The body is valid, so the 404 can only come from the unknown id.
  for (const char* method : {"PUT", "DELETE"}) {
    const Reply reply = client->send(method, "/api/depreciation/999999", good.dump(), "application/json");
    EXPECT_EQ(reply.status, 404) << method;
    EXPECT_EQ(reply.json().value("error", ""), "That item no longer exists.") << method;
  }
  // Posting must fail both when the expense account has lost its name and when the accumulated
  // account is inactive, even though the codes still exist.
  const std::vector<std::string> renames = {"UPDATE accounts SET name = 'Write-offs' WHERE code = '6200'",
                                            "UPDATE accounts SET is_active = 0 WHERE code = '1510'"};
  for (const std::string& rename : renames) {
    get_db([&](SQLite::Database& db) { db.exec(rename); });
    const Reply reply = client->post("/api/depreciation/post", {{"year", 2024}});
    EXPECT_EQ(reply.status, 400) << rename;
    EXPECT_EQ(reply.json().value("error", ""),
              "This company has no Depreciation expense account and/or Accumulated Depreciation account. Add them in "
              "Accounts first.");
    // Both accounts are restored on every pass, so each change is tested alone and later cases can
    // post again.
    get_db([](SQLite::Database& db) {
      db.exec("UPDATE accounts SET name = 'Depreciation' WHERE code = '6200'");
      db.exec("UPDATE accounts SET is_active = 1 WHERE code = '1510'");
    });
  }
  // The null entry stands for a body with no year at all. Text that is not a number and a boolean
  // are refused as well, while the text "2022" is accepted when posting.
  for (const Json& year : {Json(), Json("20x4"), Json(true)}) {
    const Reply reply = client->post("/api/depreciation/post", year.is_null() ? Json::object() : Json{{"year", year}});
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.json().value("error", ""), "Which tax year?");
  }
}

// Expects only Birch and Cedar to have figures for 2022. The case after it adds properties that
// would also post for that year, so this one has to run first.
TEST_F(DepreciationApiTest, PostingAYearWritesOneEntryPerPropertyOnce) {
  add(item("Birch", 27500, "2021-12-05"));                          // 2022: 1,000.00
  add(item("Birch", 1200, "2021-07-01", "appliance"));              // 2022: 240.00
  add(item("Cedar", 55000, "2022-02-10"));                          // 2022: 1,750.00
  add(item("Cedar", 500, "2030-01-01", "equipment"));               // nothing yet

  // A tag that is not text names no property; it must not post them all.
  Reply reply = client->post("/api/depreciation/post", {{"year", "2022"}, {"property_tag", Json::array({"Cedar"})}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.json()["posted"], Json::array());

  // Cedar was placed in February at mid-month, so 2022 gets 10.5 of 12 months: 55,000 / 27.5 =
  // 2,000 a year, giving 1,750.00.
  reply = client->post("/api/depreciation/post", {{"year", "2022"}, {"property_tag", "Cedar"}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  Json answer = reply.json();
  ASSERT_EQ(answer["posted"].size(), 1u);
  EXPECT_EQ(answer["posted"][0]["property_tag"], "Cedar");
  EXPECT_EQ(answer["posted"][0]["amount"], 1750.0);
  const std::int64_t cedar = answer["posted"][0]["transaction_id"];
  EXPECT_EQ(lines_of(cedar),
            Json({{"date", "2022-12-31"}, {"description", "Depreciation 2022 — Cedar"},
                  {"notes", "Posted from the depreciation schedule."}, {"property_tag", "Cedar"},
                  {"lines", {{"6200", 1750.0, 0.0, "Depreciation 2022"}, {"1510", 0.0, 1750.0, "Depreciation 2022"}}}}));

  // Without a tag the remaining properties are posted and Cedar is reported, not posted again.
  // Birch's two items go into a single entry of 1,000.00 + 240.00.
  reply = client->post("/api/depreciation/post", {{"year", 2022}});
  answer = reply.json();
  EXPECT_EQ(answer["success"], true);
  EXPECT_EQ(answer["year"], 2022);
  ASSERT_EQ(answer["posted"].size(), 1u);
  EXPECT_EQ(answer["posted"][0]["property_tag"], "Birch");
  EXPECT_EQ(answer["posted"][0]["amount"], 1240.0);
  EXPECT_EQ(answer["already_posted"], Json::array({"Cedar"}));
  EXPECT_EQ(answer["errors"], Json::array());
  const Json audit = client->get("/api/audit-log?limit=1").json();
  EXPECT_EQ(audit[0]["summary"], "Birch 2022: 1240.0");
  EXPECT_EQ(audit[0]["entity"], "depreciation_posting");

  const std::size_t entries = client->get("/api/transactions?limit=1000").json().size();
  reply = client->post("/api/depreciation/post", {{"year", 2022}});
  EXPECT_EQ(reply.json()["posted"], Json::array());
  // The properties come back by name, although Cedar was posted before Birch.
  EXPECT_EQ(reply.json()["already_posted"], Json::array({"Birch", "Cedar"}));
  EXPECT_EQ(client->get("/api/transactions?limit=1000").json().size(), entries) << "the second posting writes nothing";

  const Json markers = client->get("/api/depreciation?year=2022").json()["posted"];
  ASSERT_EQ(markers.size(), 2u);
  EXPECT_EQ(markers[0]["property_tag"], "Birch");
  EXPECT_EQ(markers[0]["amount_cents"], 124'000);

  // No item was in service in 1990, so a property with nothing to post appears in neither list.
  reply = client->post("/api/depreciation/post", {{"year", 1990}});
  EXPECT_EQ(reply.json()["posted"], Json::array());
  EXPECT_EQ(reply.json()["already_posted"], Json::array());
}

// Two properties have figures for 2019, and the closing date is the very day a yearly entry
// carries, so a date equal to the closing date is refused too. Afterwards neither property may be
// marked as posted.
TEST_F(DepreciationApiTest, AClosedYearRefusesAndPostsNothing) {
  add(item("Aspen", 27500, "2018-01-20"));
  add(item("Willow", 27500, "2018-01-20"));
  ASSERT_EQ(client->post("/api/book-close", {{"closed_through", "2019-12-31"}}).status, 200);
  const Reply reply = client->post("/api/depreciation/post", {{"year", 2019}});
  EXPECT_EQ(reply.status, 409) << reply.body;
  EXPECT_NE(reply.json().value("error", "").find("The books are closed through 2019-12-31"), std::string::npos);
  EXPECT_EQ(client->get("/api/depreciation?year=2019").json()["posted"], Json::array()) << "rolled back whole";
}

TEST_F(DepreciationApiTest, ABuildingOffTheBooksIsRecordedAtItsCostOnce) {
  Json body = item("Spruce", 300000, "2024-03-01");
  body["land"] = 60000;
  const std::int64_t id = add(body);
  EXPECT_EQ(listed(id, 2024)["on_books"], false) << "no asset account carries 240,000.00";

  const auto account = [](const std::string& code) {
    for (const Json& a : client->get("/api/accounts").json()) {
      if (a["code"] == code) return a;
    }
    return Json();
  };
  const Json income = account("4000");
  const Json payables = account("2000");
  const std::string path = "/api/depreciation/" + std::to_string(id) + "/books";
  struct Refused {
    Json body;
    int status;
    std::string error;
  };
  const Refused refusals[] = {
      {{{"credit_account_id", income["id"]}},
       400,
       "\"" + income["name"].get<std::string>() +
           "\" is an income account; credit an asset, liability or equity account."},
      {{{"asset_account_id", payables["id"]}},
       400,
       "\"" + payables["name"].get<std::string>() + "\" is a liability account; this needs an asset account."},
      {{{"land_account_id", "land"}}, 400, "Choose an asset account."},
      {{{"credit_account_id", 999999}}, 400, "Unknown or inactive account."},
  };
  const std::size_t entries = client->get("/api/transactions?limit=1000").json().size();
  for (const Refused& r : refusals) {
    const Reply reply = client->post(path, r.body);
    EXPECT_EQ(reply.status, r.status) << r.body.dump() << reply.body;
    EXPECT_EQ(reply.json().value("error", ""), r.error) << r.body.dump();
  }
  EXPECT_EQ(client->post("/api/depreciation/999999/books", Json::object()).status, 404);
  EXPECT_EQ(client->get("/api/transactions?limit=1000").json().size(), entries) << "refusals write nothing";

  Reply reply = client->post(path, Json::object());
  ASSERT_EQ(reply.status, 200) << reply.body;
  const Json entry = lines_of(reply.json()["transaction_id"]);
  ASSERT_TRUE(entry.is_object());
  EXPECT_EQ(entry["date"], "2024-03-01");
  EXPECT_EQ(entry["description"], "Cost of House");
  EXPECT_EQ(entry["property_tag"], "Spruce");
  EXPECT_EQ(entry["lines"], Json({{"1400", 240000.0, 0.0, "Building"},
                                  {"1410", 60000.0, 0.0, "Land"},
                                  {"3000", 0.0, 300000.0, "Cost of House"}}));
  const Json audit = client->get("/api/audit-log?limit=1").json();
  EXPECT_EQ(audit[0]["summary"], "Spruce: House recorded on the books at 300,000.00");
  EXPECT_EQ(audit[0]["entity"], "transaction");

  EXPECT_EQ(listed(id, 2024)["on_books"], true);
  reply = client->post(path, Json::object());
  EXPECT_EQ(reply.status, 409);
  EXPECT_EQ(reply.json().value("error", ""), "This item's cost is already on an asset account.");
}

}  // namespace
}  // namespace quilby::test
