/*
 * Checks the mileage log over HTTP: how trips are priced, edited, listed and audited, which rate
 * applies on a date, and how a year's trips become one ledger entry per property. All cases share
 * one company and keep apart by year, with stored trips in 2024 for the first case and in 2025 for
 * the posting case. Rates come from the server unless a trip brings its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "open_company_suite.h"
#include "test_app.h"

namespace quilby::test {
namespace {

class MileageApiTest : public OpenCompanySuite<MileageApiTest> {
 protected:
  static void SetUpTestSuite() { open_company("Mileage Test", "password-mileage"); }

  // A null rate leaves the choice to the server, which looks it up by trip date. The raw reply is
  // returned because some callers expect a refusal.
  static Reply trip(const std::string& date, const std::string& tag, const Json& miles, const Json& rate = nullptr) {
    return client->post("/api/mileage", {{"trip_date", date}, {"property_tag", tag}, {"miles", miles},
                                         {"rate_cpm", rate}, {"purpose", "Inspection"}});
  }
};

TEST_F(MileageApiTest, TripsAreCheckedPricedListedAndAudited) {
  ASSERT_EQ(client->put("/api/company/profile", {{"segment_required", true}}).status, 200);
  const Reply untagged = trip("2024-01-20", "", 18);
  EXPECT_EQ(untagged.status, 400);
  EXPECT_EQ(untagged.json()["error"], "A Segment is required for this company. Choose one before saving.");
  const Reply made = trip("2024-01-20", "Maple", 18);
  ASSERT_EQ(made.status, 200) << made.body;
  // 18 miles at the 67 cents for 2024 make 12.06.
  EXPECT_EQ(made.json()["amount"], 12.06);
  const std::string path = "/api/mileage/" + std::to_string(made.json()["id"].get<std::int64_t>());
  // an update replaces the trip whole and is not held to the Segment requirement
  ASSERT_EQ(client->put(path, {{"trip_date", "2024-02-01"}, {"property_tag", ""}, {"miles", "26.5"},
                               {"purpose", "Keys"}}).status, 200);
  // Switched off again so that later cases do not depend on the setting.
  ASSERT_EQ(client->put("/api/company/profile", {{"segment_required", false}}).status, 200);
  // The rate of 70 given here takes precedence over the 67 the server would use for 2024: 1247.3 x
  // 0.70 = 873.11.
  ASSERT_EQ(trip("2024-03-01", "Maple", 1247.3, 70).status, 200);
  // Searching backwards from position 0 finds the text only at the very start, so this tests the
  // beginning of the message and leaves its remainder open.
  EXPECT_EQ(trip("2027-03-01", "Maple", 10).json()["error"].get<std::string>().rfind(
                "Quilby does not know the standard mileage rate for 2027.", 0), 0u);

  const Json listed = client->get("/api/mileage?year=2024").json();
  EXPECT_EQ(listed["total_miles"], 1273.8);
  EXPECT_EQ(listed["total"], 890.87);  // 17.76 + 873.11
  ASSERT_EQ(listed["trips"].size(), 2u);
  // The update sent no rate, so it was looked up for the new date. 26.5 x 67 is 1775.5 cents,
  // which rounds up to 1776.
  EXPECT_EQ(listed["trips"][0]["rate_cpm"], 67.0);
  EXPECT_EQ(listed["trips"][0]["amount_cents"], 1776);
  // The updated trip has an empty tag and still forms a group of its own, which puts Maple second.
  EXPECT_EQ(listed["by_property"][1], Json({{"property_tag", "Maple"}, {"miles", 1247.3}, {"amount", 873.11}}));
  // An unreadable year is treated like a missing one, not refused.
  EXPECT_EQ(client->get("/api/mileage?year=soon").json()["year"], client->get("/api/mileage").json()["year"]);

  const Json log = client->get("/api/audit-log?limit=5").json();
  std::vector<std::string> summaries;
  for (const Json& row : log) {
    // Other actions, such as the profile changes, may also be logged, so rows are filtered by
    // entity. The list is newest first and keeps the wording of the first trip although the trip
    // was replaced since.
    if (row["entity"] == "mileage") summaries.push_back(row["summary"]);
  }
  EXPECT_EQ(summaries, (std::vector<std::string>{"1247.3 miles on 2024-03-01 \u2014 Inspection",
                                                 "26.5 miles on 2024-02-01 \u2014 Keys", "18.0 miles on 2024-01-20 \u2014 Inspection"}));
  ASSERT_EQ(client->del(path).status, 200);
  EXPECT_EQ(client->del(path).json()["error"], "That trip no longer exists.");
}

// The 2022 rate changed in the middle of the year, so the lookup must go by day: 58.5 through June
// 30 and 62.5 from July 1. Dates without dashes are read too. A date before the known rates
// answers null, while an unreadable one is an error.
TEST_F(MileageApiTest, RatesByDate) {
  EXPECT_EQ(client->get("/api/mileage/rate?date=2022-07-01").json(), Json({{"date", "2022-07-01"}, {"rate_cpm", 62.5}}));
  EXPECT_EQ(client->get("/api/mileage/rate?date=20220630").json()["rate_cpm"], 58.5);
  EXPECT_EQ(client->get("/api/mileage/rate?date=2021-12-31").json()["rate_cpm"], nullptr);
  const Reply bad = client->get("/api/mileage/rate?date=soon");
  EXPECT_EQ(bad.status, 400);
  EXPECT_EQ(bad.json()["error"], "Invalid date 'soon'.");
}

TEST_F(MileageApiTest, PostingAYearAndItsPrintedLog) {
  ASSERT_EQ(trip("2025-05-01", "Oak", 18).status, 200);
  ASSERT_EQ(trip("2025-05-02", "Oak", 18).status, 200);
  EXPECT_EQ(client->post("/api/mileage/post", {{"year", "next"}}).json()["error"], "Which year?");
  const Json empty = client->post("/api/mileage/post", {{"year", 2019}}).json();
  EXPECT_EQ(empty["message"], "No trips are recorded for 2019.");
  // Both Oak trips are merged into one posting: 2 x 18 miles at 70 cents is 25.20.
  const Json posted = client->post("/api/mileage/post", {{"year", 2025}}).json();
  ASSERT_EQ(posted["posted"].size(), 1u);
  EXPECT_EQ(posted["posted"][0]["amount"], 25.2);
  EXPECT_EQ(posted["posted"][0]["miles"], 36.0);
  // Posting again only reports the property as done. The single entry found on December 31, the
  // date the year is posted under, confirms that nothing was booked twice.
  EXPECT_EQ(client->post("/api/mileage/post", {{"year", 2025}}).json()["already_posted"], Json({"Oak"}));
  const Json entries = client->get("/api/transactions?start=2025-12-31&end=2025-12-31").json();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["description"], "Mileage 2025 \u2014 36.0 miles (Oak)");

  const Reply page = client->get("/reports/mileage?year=2025");
  ASSERT_EQ(page.status, 200);
  for (const char* text : {"Mileage log 2025", "Oak", "36.0", "25.20", "Posted to the books: 25.20", "76.0"}) {
    EXPECT_NE(page.body.find(text), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace quilby::test
