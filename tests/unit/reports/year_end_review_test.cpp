/*
 * Builds small ledgers and compares the findings drawn from them by kind, exact text and order.
 * Entries are booked through the inherited helpers, direct SQL sets the states those helpers do
 * not reach, and each query then runs the whole set of checks for one year. Because the checks all
 * run together, a test first has to silence those it is not about, mostly by giving the expense
 * accounts a stored line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/year_end_review.h"
#include "review_books.h"

namespace quilby {
namespace {

// The helpers read the findings afresh at each call, so a test can change the books between two
// expectations.
class YearEndReviewBooks : public test::ReviewBooks {
 protected:
  std::vector<Finding> findings(int year = 2025) {
    // A transaction destroyed without a commit rolls back, so this one only gives the checks a
    // single consistent view of the books.
    SQLite::Transaction read(db);
    return year_end_findings(db, year);
  }

  // Keeps the order in which the checks report. An empty result means that no check spoke at all,
  // which is stricter than asking what() for one kind.
  std::vector<std::string> kinds(int year = 2025) {
    std::vector<std::string> out;
    for (const Finding& f : findings(year)) out.push_back(f.kind);
    return out;
  }

  // The `what` of every finding of that kind.
  std::vector<std::string> what(const std::string& kind, int year = 2025) {
    std::vector<std::string> out;
    for (const Finding& f : findings(year)) {
      if (f.kind == kind) out.push_back(f.what);
    }
    return out;
  }

  void rent_in(const std::string& tag, const std::vector<int>& months) {
    // The month is padded to two digits because dates are ISO text: month 7 gives 2025-07-01.
    for (int m : months) income("2025-" + std::string(m < 10 ? "0" : "") + std::to_string(m) + "-01", tag, "4000", 1'000'00);
  }

  // Every expense account the year touches gets a stored line, so only the check under test speaks.
  void store_lines() { db.exec("UPDATE accounts SET schedule_e_line = 'other' WHERE type = 'expense'"); }

  // A cost of 2,750,000 cents over 27.5 years gives exactly 100,000 cents, or 1,000.00, for a full
  // year, which keeps the expected totals round. Tag and date are joined into the SQL text, so
  // they must not contain a single quote.
  void depreciation_item(const std::string& tag, const std::string& placed_on) {
    db.exec("INSERT INTO depreciation_items (property_tag, description, kind, cost_cents, land_cents, placed_on, "
            "life_years, convention) VALUES ('" + tag + "', 'House', 'residential_building', 2750000, 0, '" +
            placed_on + "', 27.5, 'mid-month')");
  }
};

TEST_F(YearEndReviewBooks, MissingRentNeedsSixMonthsAndNotAllTwelve) {
  struct Case {
    std::vector<int> months;
    std::vector<std::string> what;
  };
  // A gap may lie at the end, in the middle or in every second month, and a single one takes the
  // singular "month". Five months stay below the minimum and twelve leave no gap, so both expect
  // nothing.
  const Case cases[] = {
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {"Maple: no income recorded for 2 months \u2014 11, 12"}},
      {{1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {"Maple: no income recorded for 1 month \u2014 03"}},
      {{1, 3, 5, 7, 9, 11}, {"Maple: no income recorded for 6 months \u2014 02, 04, 06, 08, 10, 12"}},
      {{1, 2, 3, 4, 5}, {}},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}},
  };
  for (const Case& c : cases) {
    // The cases share one database, so the months of the case before would otherwise fill gaps in
    // this one. Lines go before the transactions they refer to.
    db.exec("DELETE FROM transaction_lines; DELETE FROM transactions");
    rent_in("Maple", c.months);
    rent_in("", {1, 2, 3, 4, 5, 6});  // untagged income is no property's rent
    EXPECT_EQ(what("Missing rent"), c.what) << c.months.size();
  }
}

TEST_F(YearEndReviewBooks, RentCancelledWithinAMonthCountsAsMissing) {
  rent_in("Oak", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  // A positive amount on the income account takes back the 1,000.00 that rent_in credited. July
  // then nets to zero and counts as missing although it holds two entries.
  expense("2025-07-15", "Oak", "4000", 1'000'00);  // the July rent refunded
  rent_in("Birch", {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(what("Missing rent"), (std::vector<std::string>{
                                      "Birch: no income recorded for 6 months \u2014 07, 08, 09, 10, 11, 12",
                                      "Oak: no income recorded for 1 month \u2014 07"}));
}

TEST_F(YearEndReviewBooks, ExpensesWithoutAPropertyAreCountedByEntry) {
  store_lines();
  expense("2025-02-01", "", "6300", 12'50);
  expense("2025-03-01", "", "6900", 1'000'00);
  expense("2025-03-02", "", "6900", -50'00);  // a refund nets against them
  expense("2025-04-01", "Maple", "6900", 80'00);
  const std::vector<Finding> found = findings();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].kind, "No property");
  // 12.50 + 1,000.00 - 50.00 = 962.50: the refund lowers the total but still counts as an entry,
  // while the Maple entry adds to neither figure.
  EXPECT_EQ(found[0].what, "3 expense entries totalling 962.50 carry no property");
  EXPECT_EQ(found[0].links.at(0).href, "/#/journal?start=2025-01-01&end=2025-12-31&untagged_expenses=1");
  // Ids 2 and 3 are the untagged entries on 6900, numbered in booking order in a fresh database.
  // Without lines they no longer count, which leaves 12.50 and the singular wording.
  db.exec("DELETE FROM transaction_lines WHERE transaction_id IN (2, 3)");
  EXPECT_EQ(what("No property"), std::vector<std::string>{"1 expense entry totalling 12.50 carries no property"});
}

TEST_F(YearEndReviewBooks, LargeRepairsAndOtherCostsAreAskedAbout) {
  store_lines();
  // store_lines() reaches only the accounts that exist when it runs, so an account made after it
  // needs its line passed in here.
  account("6410", "Repairs", "expense", "repairs");
  account("6420", "Roof repair", "expense", "insurance");  // classified by its name all the same
  expense("2025-05-01", "Maple", "6410", 2'500'00, "Boiler");
  expense("2025-05-02", "Maple", "6410", 2'499'99, "Tap");
  expense("2025-05-03", "Maple", "6020", 3'000'00, "Cover");  // Insurance
  expense("2025-05-04", "", "6420", 4'000'00, "New roof");
  // The threshold itself is included: Boiler at 2,500.00 is listed and Tap at 2,499.99 is not.
  // Cover is left out as insurance in spite of its 3,000.00. The larger amount comes first, and an
  // untagged entry ends without a property part.
  EXPECT_EQ(what("Repair or improvement?"),
            (std::vector<std::string>{"2025-05-04 \u00b7 New roof \u00b7 Roof repair \u00b7 4,000.00",
                                      "2025-05-01 \u00b7 Boiler \u00b7 Repairs \u00b7 2,500.00 \u00b7 Maple"}));
  for (const Finding& f : findings()) {
    // The untagged roof entry also raises a finding about its missing property, which has another
    // explanation.
    if (f.kind != "Repair or improvement?") continue;
    EXPECT_EQ(f.why, "Deducted in full this year. Work that betters, restores or adapts the property is usually an "
                     "improvement, which is depreciated over years rather than deducted at once. Single items of "
                     "2,500 or less are commonly expensed under the de minimis safe harbour; this one is above that.");
  }
}

TEST_F(YearEndReviewBooks, AtMostTwentyFiveCandidatesLargestFirst) {
  store_lines();
  for (int i = 0; i < 30; ++i) expense("2025-06-01", "Maple", "6900", 2'500'00 + i, "Item " + std::to_string(i));
  expense("2025-06-02", "Maple", "6020", 9'000'00, "Cover");  // takes a place, gives no finding
  const std::vector<std::string> asked = what("Repair or improvement?");
  // The limit of 25 applies before insurance is dropped. Cover at 9,000.00 takes one place, which
  // leaves 24 for items 29 down to 6, each one cent below the item before it.
  ASSERT_EQ(asked.size(), 24u);
  EXPECT_EQ(asked.front(), "2025-06-01 \u00b7 Item 29 \u00b7 Other Expenses \u00b7 2,500.29 \u00b7 Maple");
  EXPECT_EQ(asked.back(), "2025-06-01 \u00b7 Item 6 \u00b7 Other Expenses \u00b7 2,500.06 \u00b7 Maple");
}

TEST_F(YearEndReviewBooks, DepreciationMissingThenCalculatedThenPosted) {
  store_lines();
  rent_in("Maple", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  EXPECT_EQ(what("No depreciation"), std::vector<std::string>{"Rental income of 12,000.00 recorded, but nothing posted to depreciation"});
  depreciation_item("Maple", "2030-01-15");  // any item removes the finding, even one of a later year
  // The 2030 item yields nothing for 2025, so there is no amount waiting to be posted either.
  EXPECT_EQ(kinds(), std::vector<std::string>{});
  depreciation_item("Oak", "2020-01-15");
  depreciation_item("Maple", "2021-01-15");
  const std::vector<Finding> found = findings();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].kind, "Depreciation not posted");
  // The items placed in 2020 and 2021 are both in a full year, so each gives 1,000.00. The
  // properties are named in alphabetical order although Oak's item was added first.
  EXPECT_EQ(found[0].what, "2,000.00 of depreciation is calculated for Maple, Oak but has not been posted to the books for 2025");
  EXPECT_EQ(found[0].todo, "Open the Depreciation Schedule report and press \"Post 2025 to the books\".");
  EXPECT_EQ(found[0].post_year, 2025);
  // Postings are tracked by property and year, so this row takes only Oak's 1,000.00 out of the
  // total. Transaction 1 is merely the first rent entry, there to fill the reference.
  db.exec("INSERT INTO depreciation_postings (property_tag, year, transaction_id, amount_cents) VALUES ('Oak', 2025, 1, 100000)");
  EXPECT_EQ(what("Depreciation not posted"),
            std::vector<std::string>{"1,000.00 of depreciation is calculated for Maple but has not been posted to the books for 2025"});
}

TEST_F(YearEndReviewBooks, DepreciationExpenseInTheYearIsEnough) {
  store_lines();
  rent_in("Maple", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  // No depreciation item exists here, so this entry alone has to satisfy the check. Its date also
  // shows that the last day belongs to the year.
  expense("2025-12-31", "Maple", "6200", 1'000'00);  // Depreciation
  EXPECT_EQ(kinds(), std::vector<std::string>{});
}

TEST_F(YearEndReviewBooks, AccountsWithoutALineShowTheFirstEight) {
  // The accounts are made first because expense() would create a missing one with an empty name.
  for (int i = 0; i < 9; ++i) account(std::to_string(7000 + i), "Cost " + std::to_string(i));
  for (int i = 0; i < 9; ++i) expense("2025-03-01", "Maple", std::to_string(7000 + i), 10'00);
  db.exec("UPDATE accounts SET schedule_e_line = '  ' WHERE code = '7008'");  // blank counts as unset
  // All nine accounts are counted but only eight are named; the ellipsis stands for 7008.
  EXPECT_EQ(what("Schedule E line not set"),
            std::vector<std::string>{"9 expense accounts have no Schedule E line: 7000 Cost 0, 7001 Cost 1, 7002 Cost 2, "
                                     "7003 Cost 3, 7004 Cost 4, 7005 Cost 5, 7006 Cost 6, 7007 Cost 7\u2026"});
  db.exec("UPDATE accounts SET schedule_e_line = 'repairs' WHERE code IN ('7000', '7001', '7002', '7003', '7004', '7005', '7006', '7007')");
  const std::vector<Finding> found = findings();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].what, "1 expense account has no Schedule E line: 7008 Cost 8");
  EXPECT_EQ(found[0].links.at(0).href, "/#/accounts?ids=" + std::to_string(account("7008")));
}

TEST_F(YearEndReviewBooks, DaysOfEveryDefinedProperty) {
  store_lines();
  for (const char* name : {"Oak", "Maple", "Birch"}) property(name);
  // The year needs at least one entry, since a year without any gives no findings even when
  // properties are defined.
  expense("2025-03-01", "Oak", "6900", 10'00);
  // Zero fair days count as recorded, so Oak is complete. Maple has personal days but no fair
  // days, and Birch has days for 2024 only, so both are still missing for 2025.
  db.exec("INSERT INTO property_days (property_tag, year, fair_days, personal_days) VALUES "
          "('Oak', 2025, 0, NULL), ('Maple', 2025, NULL, 10), ('Birch', 2024, 300, 0)");
  const std::vector<Finding> found = findings();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].kind, "Days not recorded");
  // Names follow the order in which the properties were defined, not the alphabet, and the link
  // opens the first of them.
  EXPECT_EQ(found[0].what, "No fair-rental / personal-use days for: Maple, Birch");
  EXPECT_EQ(found[0].links.at(0).href, "/#/properties?year=2025&property=Maple");
}

TEST_F(YearEndReviewBooks, AnEmptyYearHasNoFindingsAndChecksComeInOrder) {
  for (const char* name : {"Oak"}) property(name);
  EXPECT_EQ(kinds(2025), std::vector<std::string>{});
  rent_in("Oak", {1, 2, 3, 4, 5, 6});
  // This one entry has no tag, exceeds the repair threshold and sits on an account without a
  // stored line, so it raises three of the findings below.
  expense("2025-02-01", "", "6900", 3'000'00);
  EXPECT_EQ(kinds(2025), (std::vector<std::string>{"Missing rent", "No property", "Repair or improvement?", "No depreciation",
                                                   "Schedule E line not set", "Days not recorded"}));
  EXPECT_EQ(kinds(2024), std::vector<std::string>{});
  // SQLite transactions do not nest, so this one can open only after kinds() has ended its own,
  // and no helper that reads findings may be called while it lives.
  SQLite::Transaction read(db);
  const Json page = year_end_review_report(db, 2024);
  EXPECT_EQ(page["empty_year"], true);
  EXPECT_EQ(page["findings"], Json::array());
  EXPECT_EQ(page["threshold"], 2500.0);
}

}  // namespace
}  // namespace quilby
