/*
 * Follows business mileage from the rate table to the books. A trip is read from JSON, checked and
 * priced at the rate for its date or at a rate of its own. Posting then gathers a year's trips by
 * property tag into one journal entry per tag, and remembers what it posted so that a repeat adds
 * nothing. The posting tests run on a real schema, and the earlier ones need no database.
 */
#include <gtest/gtest.h>

#include <string>

#include "../ledger/payees_fixture.h"
#include "rental/mileage.h"
#include "rental/mileage_posting.h"
#include "rental/mileage_rates.h"

namespace quilby {
namespace {

// The cases sit on both sides of each edge: 2022 and 2026 change rate on July 1, and the days just
// before 2022 and just after 2026 have no rate at all.
TEST(MileageRates, EachDateTakesTheRateOfItsRowAndNoneOutsideTheTable) {
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"2021-12-31", std::nullopt}, {"2022-01-01", 58.5}, {"2022-06-30", 58.5}, {"2022-07-01", 62.5},
      {"2023-06-15", 65.5},         {"2024-01-20", 67.0}, {"2025-12-31", 70.0}, {"2026-06-30", 72.5},
      {"2026-07-01", 76.0},         {"2026-12-31", 76.0}, {"2027-01-01", std::nullopt},
  };
  for (const auto& [date, rate] : cases) EXPECT_EQ(rate_for(date), rate) << date;
}

// The product is taken on the decimals as written, not on their binary values. The double nearest
// 2.675 lies slightly below it, so its exact value times 100 would round to 267, while the written
// number gives 267.5 and so 268.
TEST(MileageAmount, ExactDecimalProductRoundedHalfUp) {
  const std::tuple<double, double, Cents> cases[] = {
      {1247.3, 70, 87311}, {18, 67, 1206},  {18, 62.5, 1125}, {18, 58.5, 1053}, {0.5, 65, 33},
      {0.1, 65, 7},        {0.3, 0.1, 0},   {10000, 200, 2'000'000},           {2.675, 100, 268},
      {0.15, 65.5, 10},  // 9.825
      {1e-300, 70, 0},
  };
  for (const auto& [miles, rate, cents] : cases) EXPECT_EQ(mileage_amount_cents(miles, rate), cents) << miles << " x " << rate;
  // Whole numbers keep one decimal, the same form as the 36.0 miles in a posted entry's
  // description.
  EXPECT_EQ(shortest_decimal(18), "18.0");
  EXPECT_EQ(shortest_decimal(26.5), "26.5");
  EXPECT_EQ(shortest_decimal(0.1), "0.1");
}

TEST(MileageTrip, ChecksInOrderWithTheirSentences) {
  const Json good = {{"trip_date", "2024-01-20"}, {"miles", 18}, {"purpose", "Show the flat"}};
  // Copies the valid trip and overwrites the given fields, so each refused case differs from a
  // good trip only in what it names.
  const auto with = [&](const Json& change) {
    Json body = good;
    body.update(change);
    return body;
  };
  const std::string unknown = "Quilby does not know the standard mileage rate for 2021.";
  const std::pair<Json, std::string> refused[] = {
      {with({{"trip_date", "20.1.2024"}}), "A trip needs a date."},
      {with({{"trip_date", nullptr}, {"miles", "x"}}), "A trip needs a date."},
      {with({{"miles", "lots"}}), "Invalid miles 'lots'."},
      {with({{"miles", true}}), "Invalid miles true."},
      {with({{"miles", ""}}), "How many miles?"},
      {with({{"miles", -3}}), "How many miles?"},
      {with({{"miles", 10000.1}}), "That is more than 10,000 miles in one trip \u2014 check the figure."},
      {with({{"trip_date", "2021-05-01"}}), unknown},
      {with({{"rate_cpm", "seventy"}}), "Invalid rate 'seventy'."},
      {with({{"rate_cpm", 0}}), "The rate is in cents per mile, such as 70."},
      {with({{"rate_cpm", 200.5}}), "The rate is in cents per mile, such as 70."},
      {with({{"purpose", "  "}}), "What was the trip for? The IRS asks for the business purpose of each trip, so Quilby does too."},
  };
  for (const auto& [body, sentence] : refused) {
    SCOPED_TRACE(body.dump());
    const testing_support::Refused got = testing_support::refusal_of([&] { read_trip(body); });
    EXPECT_EQ(got.status, 400);
    // Only the start of the sentence is compared, so a refusal may go on with further advice.
    EXPECT_EQ(got.sentence.substr(0, sentence.size()), sentence);
  }
  // Numbers typed as text and a date without dashes are accepted, and both figures sit exactly on
  // their upper limits: 10,000 miles at 200 cents is 2,000,000 cents.
  const TripInput typed = read_trip(with({{"trip_date", "20240120"}, {"miles", "10000"}, {"rate_cpm", "200"}}));
  EXPECT_EQ(typed.trip_date, "2024-01-20");
  EXPECT_EQ(typed.amount_cents, 2'000'000);
  // A rate given with the trip replaces the table, so a 2021 trip that was refused above now
  // passes: 18 miles at 65 cents is 1170.
  EXPECT_EQ(read_trip(with({{"trip_date", "2021-05-01"}, {"rate_cpm", 65}})).amount_cents, 1170);
  EXPECT_EQ(read_trip(good).rate_cpm, 67.0);
}

class MileagePosting : public testing_support::BooksTest {
 protected:
  // Stores a trip through the same reading and pricing as real input. No rate is passed, so the
  // date must lie in a year the table covers.
  void trip(const std::string& date, const std::string& tag, double miles) {
    create_trip(db, read_trip({{"trip_date", date}, {"miles", miles}, {"purpose", "Inspection"}, {"property_tag", tag}}));
  }

  // (debit account name, credit account name, amount) of an entry.
  std::tuple<std::string, std::string, Cents> sides(std::int64_t entry) {
    SQLite::Statement query(db,
                            "SELECT a.name, l.debit, l.credit FROM transaction_lines l JOIN accounts a ON a.id = l.account_id "
                            "WHERE l.transaction_id = ? ORDER BY l.id");
    query.bind(1, entry);
    std::tuple<std::string, std::string, Cents> out;
    // Expects one debit and one credit line. The amount comes from the debit side, and a further
    // line on either side would overwrite what was read before.
    while (query.executeStep()) {
      if (query.getColumn(1).getInt64() > 0) {
        std::get<0>(out) = query.getColumn(0).getString();
        std::get<2>(out) = query.getColumn(1).getInt64();
      } else {
        std::get<1>(out) = query.getColumn(0).getString();
      }
    }
    return out;
  }

  std::string description(std::int64_t entry) {
    SQLite::Statement query(db, "SELECT description || ' | ' || date || ' | ' || property_tag FROM transactions WHERE id = ?");
    query.bind(1, entry);
    query.executeStep();
    return query.getColumn(0).getString();
  }
};

TEST_F(MileagePosting, OneEntryPerTagOnTravelAndOwnersEquity) {
  trip("2025-03-01", "Maple", 18);
  trip("2025-04-01", "Maple", 18);
  trip("2025-05-01", "", 10);
  trip("2024-05-01", "Maple", 99);  // another year
  const MileagePostingResult result = post_mileage_year(db, 2025);
  ASSERT_EQ(result.posted.size(), 2u);
  EXPECT_EQ(result.posted[0].property_tag, "");
  EXPECT_EQ(result.posted[1].property_tag, "Maple");
  // Two trips of 18 miles at the 2025 rate of 70 cents make 2 x 1260 = 2520 cents. The 99 miles of
  // 2024 stay out although they carry the same tag.
  EXPECT_EQ(result.posted[1].amount_cents, 2520);
  EXPECT_EQ(result.posted[1].miles, 36.0);
  EXPECT_EQ(description(result.posted[1].transaction_id), "Mileage 2025 \u2014 36.0 miles (Maple) | 2025-12-31 | Maple");
  EXPECT_EQ(description(result.posted[0].transaction_id), "Mileage 2025 \u2014 10.0 miles | 2025-12-31 | ");
  EXPECT_EQ(sides(result.posted[1].transaction_id), std::make_tuple(std::string("Travel"), std::string("Owner's Equity"), Cents{2520}));

  const Json listed = list_trips(db, 2025);
  EXPECT_EQ(listed["total_miles"], 46.0);
  EXPECT_EQ(listed["by_property"], Json::parse(R"([{"property_tag": "", "miles": 10.0, "amount": 7.0},
                                                  {"property_tag": "Maple", "miles": 36.0, "amount": 25.2}])"));
  ASSERT_EQ(listed["posted"].size(), 2u);
  EXPECT_EQ(listed["posted"][1]["amount_cents"], 2520);
  EXPECT_EQ(listed["posted"][1]["entry_exists"], true);

  // A second posting adds nothing and reports the tags it skipped, with a readable label in place
  // of the empty tag.
  const MileagePostingResult again = post_mileage_year(db, 2025);
  EXPECT_TRUE(again.posted.empty());
  EXPECT_EQ(again.already_posted, (std::vector<std::string>{"(no property)", "Maple"}));
}

TEST_F(MileagePosting, AYearWhoseEntryWasDeletedIsPostedAgain) {
  trip("2025-03-01", "Maple", 18);
  const std::int64_t first = post_mileage_year(db, 2025).posted.at(0).transaction_id;
  trip("2025-06-01", "Maple", 2);  // added after the posting
  // The lines are deleted before the entry they refer to. The record of the posting is not touched
  // here, so the next posting has to notice that its entry is gone.
  db.exec("DELETE FROM transaction_lines WHERE transaction_id = " + std::to_string(first) +
          "; DELETE FROM transactions WHERE id = " + std::to_string(first));
  const MileagePostingResult again = post_mileage_year(db, 2025);
  ASSERT_EQ(again.posted.size(), 1u);
  // The new entry is worked out from all trips of the year, including the one added later: 20
  // miles at 70 cents is 1400.
  EXPECT_EQ(again.posted[0].amount_cents, 1400);
  EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM mileage_postings").getInt64(), 1);
  EXPECT_EQ(db.execAndGet("SELECT transaction_id FROM mileage_postings").getInt64(), again.posted[0].transaction_id);
  EXPECT_EQ(db.execAndGet("SELECT summary FROM audit_log WHERE entity = 'mileage_posting' AND action = 'delete'").getString(),
            "Replaced the 2025 mileage posting for Maple: its entry was deleted");
}

TEST_F(MileagePosting, AccountsAreCreatedWhenTheChartHasNone) {
  // Inactive accounts are not used but still hold their codes, so the replacements must take the
  // next free ones, 6061 and 3001.
  db.exec("UPDATE accounts SET is_active = 0 WHERE code IN ('6060', '3000')");
  trip("2025-03-01", "Maple", 10);
  const MileagePostingResult result = post_mileage_year(db, 2025);
  EXPECT_EQ(sides(result.posted.at(0).transaction_id),
            std::make_tuple(std::string("Auto and Travel"), std::string("Owner's Equity"), Cents{700}));
  EXPECT_EQ(db.execAndGet("SELECT code || ' ' || type || ' ' || description FROM accounts WHERE name = 'Auto and Travel'").getString(),
            "6061 expense Driving and travel for the rental \u2014 Schedule E line 6.");
  EXPECT_EQ(db.execAndGet("SELECT code FROM accounts WHERE name = 'Owner''s Equity' AND is_active = 1").getString(), "3001");
}

TEST_F(MileagePosting, AYearWithoutTripsTouchesNoAccount) {
  // With the travel account inactive, a posting would have to create one. The unchanged count
  // shows that an empty year is recognized before any account is set up.
  db.exec("UPDATE accounts SET is_active = 0 WHERE code = '6060'");
  const std::int64_t accounts = db.execAndGet("SELECT COUNT(*) FROM accounts").getInt64();
  const MileagePostingResult result = post_mileage_year(db, 2025);
  EXPECT_EQ(result.message, "No trips are recorded for 2025.");
  EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM accounts").getInt64(), accounts);
}

}  // namespace
}  // namespace quilby
