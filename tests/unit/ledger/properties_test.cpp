/*
 * Covers the property list, the address and type kept for each property, and the day counts kept
 * per property and year. Bodies are first read by an input function, which trims, converts and
 * refuses, and only its result goes to the save function, so the reading rules can be tested
 * without stored rows. Entries refer to a property by its name as a tag, not through a link that a
 * delete would follow. Saving details or days writes an audit row, but adding and deleting do not.
 */
#include "ledger/properties.h"

#include "books/dates.h"
#include "ledger/property_days.h"
#include "payees_fixture.h"

namespace quilby {
namespace {

using testing_support::BooksTest;
using testing_support::Refused;
using testing_support::refusal_of;

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += n + ";";
  return out;
}

class Properties : public BooksTest {
 protected:
  // Reads in id order, so the text shows the position each row was given without depending on the
  // sorting under test.
  std::string sort_orders() {
    SQLite::Statement query(db, "SELECT name || '=' || sort_order FROM properties ORDER BY id");
    std::string out;
    while (query.executeStep()) out += query.getColumn(0).getString() + ";";
    return out;
  }

  std::string details() {
    std::string out;
    for (const PropertyDetails& p : list_property_details(db)) {
      out += p.name + "|" + p.address + "|" + std::to_string(p.type_code) + ";";
    }
    return out;
  }

  // An unset count prints as null and a stored zero as 0, because the two mean different things
  // and must not be merged.
  std::string days(std::int64_t year) {
    auto count = [](const std::optional<std::int64_t>& d) { return d ? std::to_string(*d) : "null"; };
    std::string out;
    for (const PropertyDays& d : list_property_days(db, year)) {
      out += d.property_tag + " " + count(d.fair_days) + " " + count(d.personal_days) + ";";
    }
    return out;
  }
};

TEST_F(Properties, AddAppendsInOrderAndDeleteLeavesTags) {
  add_property(db, "A");
  add_property(db, " B ");
  add_property(db, "Unit 2/North");
  EXPECT_EQ(sort_orders(), "A=0;B=1;Unit 2/North=2;");
  // A now sits at 9 while only three rows exist. A new property must go after the highest
  // position; using the number of rows would give 3 and place Aardvark before A.
  db.exec("UPDATE properties SET sort_order = 9 WHERE name = 'A'");
  add_property(db, "Aardvark");
  EXPECT_EQ(joined(list_property_names(db)), "B;Unit 2/North;A;Aardvark;");

  const std::int64_t bank = account("8000", "Test Checking", "asset");
  const std::int64_t repairs = account("8100", "Test Repairs", "expense");
  // This entry carries the tag of the property about to be deleted, to show that history keeps its
  // tag afterwards.
  const std::int64_t tagged = entry("2026-01-05", "HOME DEPOT", repairs, bank, "Unit 2/North");
  delete_property(db, "Unit 2/North");
  // Deleting a name that is not there is accepted quietly.
  delete_property(db, "No such property");
  EXPECT_EQ(joined(list_property_names(db)), "B;A;Aardvark;");
  EXPECT_EQ(db.execAndGet("SELECT property_tag FROM transactions WHERE id = " + std::to_string(tagged)).getString(),
            "Unit 2/North");
  EXPECT_TRUE(audit_rows().empty()) << "adding and deleting properties writes no audit row";
}

TEST_F(Properties, AddRefusals) {
  add_property(db, "Maple St");
  // Names are trimmed before the empty and duplicate checks, so a tab between spaces is empty and
  // "  Maple St " collides with the stored name.
  const std::vector<std::pair<std::string, Refused>> cases = {
      {"", {400, "Segment name is required"}},
      {" \t ", {400, "Segment name is required"}},
      {"Maple St", {400, "A segment with that name already exists"}},
      {"  Maple St ", {400, "A segment with that name already exists"}},
  };
  for (const auto& [name, refused] : cases) {
    EXPECT_EQ(refusal_of([&] { add_property(db, name); }), refused) << "'" << name << "'";
  }
  EXPECT_EQ(joined(list_property_names(db)), "Maple St;");
}

TEST_F(Properties, DetailsInput) {
  struct Case {
    std::string body;
    Refused refused;
    int type_code;  // when accepted
  };
  const std::string type_error = "Type must be one of the IRS codes 1-8.";
  // The name is checked first: the second body also has a bad type, yet only the name is reported.
  // A type that is absent, null, 0 or "" becomes 1. Text is trimmed and converted, and 5.0 passes
  // as a whole number where 2.5 does not.
  const std::vector<Case> cases = {
      {R"({})", {400, "Which property?"}, 0},
      {R"({"name": "  ", "type_code": 9})", {400, "Which property?"}, 0},
      {R"({"name": 5})", {400, "Which property?"}, 0},
      {R"({"name": "A", "type_code": 9})", {400, type_error}, 0},
      {R"({"name": "A", "type_code": "x"})", {400, type_error}, 0},
      {R"({"name": "A", "type_code": -1})", {400, type_error}, 0},
      {R"({"name": "A", "type_code": 2.5})", {400, type_error}, 0},
      {R"({"name": "A", "type_code": true})", {400, type_error}, 0},
      {R"({"name": "A", "type_code": []})", {400, type_error}, 0},
      {R"({"name": "A"})", {}, 1},
      {R"({"name": "A", "type_code": null})", {}, 1},
      {R"({"name": "A", "type_code": 0})", {}, 1},
      {R"({"name": "A", "type_code": ""})", {}, 1},
      {R"({"name": "A", "type_code": " 3 "})", {}, 3},
      {R"({"name": "A", "type_code": 5.0})", {}, 5},
      {R"({"name": "A", "type_code": 8})", {}, 8},
  };
  for (const Case& c : cases) {
    // Stays 0 when the call throws before the assignment, which is why the refused rows list 0.
    int type_code = 0;
    EXPECT_EQ(refusal_of([&] { type_code = property_details_input(Json::parse(c.body)).type_code; }), c.refused)
        << c.body;
    EXPECT_EQ(type_code, c.type_code) << c.body;
  }
}

TEST_F(Properties, SaveDetails) {
  add_property(db, "Oak Ave");
  add_property(db, "Maple St");
  EXPECT_EQ(details(), "Oak Ave||1;Maple St||1;");
  // Name and address are both trimmed and the type arrives as text. Only Maple St may change; Oak
  // Ave keeps its empty address and type 1.
  save_property_details(db, property_details_input(Json::parse(R"({"name": " Maple St ", "address": " 12 Maple St ", "type_code": "2"})")));
  EXPECT_EQ(details(), "Oak Ave||1;Maple St|12 Maple St|2;");
  // The body itself is valid, so this 404 comes from the save, which updates existing properties
  // and does not create one.
  EXPECT_EQ(refusal_of([&] { save_property_details(db, property_details_input(Json::parse(R"({"name": "Elm"})"))); }),
            (Refused{404, "No property called \"Elm\"."}));
  // The audit row has no entity id, printed as "-", and the refused save of Elm added none.
  EXPECT_EQ(audit_rows(), std::vector<std::string>{"update property - Maple St: address/type"});
}

TEST_F(Properties, DaysInputRefusalsInOrder) {
  const std::string whole = "Days must be a whole number.";
  const std::string range = "Days must be between 0 and 366.";
  // The order is tag, year, fair_days, personal_days, and one field is fully checked before the
  // next. So "x" with 400 reports the whole-number error, while 400 with "x" reports the range.
  // The limits 0 and 366 are themselves accepted, and the final empty result means no refusal.
  const std::vector<std::pair<std::string, Refused>> cases = {
      {R"({})", {400, "A segment/property is required."}},
      {R"({"property_tag": " ", "year": "x"})", {400, "A segment/property is required."}},
      {R"({"property_tag": "A"})", {400, "year must be a number"}},
      {R"({"property_tag": "A", "year": "20x5"})", {400, "year must be a number"}},
      {R"({"property_tag": "A", "year": 2025.5})", {400, "year must be a number"}},
      {R"({"property_tag": "A", "year": 2025, "fair_days": "ten"})", {400, whole}},
      {R"({"property_tag": "A", "year": 2025, "fair_days": 1.5})", {400, whole}},
      {R"({"property_tag": "A", "year": 2025, "fair_days": 367})", {400, range}},
      {R"({"property_tag": "A", "year": 2025, "fair_days": -1})", {400, range}},
      {R"({"property_tag": "A", "year": 2025, "personal_days": "x"})", {400, whole}},
      {R"({"property_tag": "A", "year": 2025, "fair_days": "x", "personal_days": 400})", {400, whole}},
      {R"({"property_tag": "A", "year": 2025, "fair_days": 400, "personal_days": "x"})", {400, range}},
      {R"({"property_tag": "A", "year": "2025", "fair_days": 366, "personal_days": 0})", {}},
  };
  for (const auto& [body, refused] : cases) {
    EXPECT_EQ(refusal_of([&] { property_days_input(Json::parse(body)); }), refused) << body;
  }
}

TEST_F(Properties, DaysAreReplacedPerTagAndYear) {
  auto save = [&](const std::string& body) { save_property_days(db, property_days_input(Json::parse(body))); };
  // An empty string or the text "null" leaves a count unset, whereas 0 is stored as a real count.
  save(R"({"property_tag": " Oak Ave ", "year": "2025", "fair_days": "", "personal_days": 14})");
  save(R"({"property_tag": "Maple St", "year": 2025, "fair_days": "null"})");
  save(R"({"property_tag": "Oak Ave", "year": 2024, "fair_days": 0, "personal_days": 0})");
  EXPECT_EQ(days(2025), "Maple St null null;Oak Ave null 14;");
  // Replaces the whole 2025 row for this tag: the earlier 14 personal days are cleared, not kept.
  // The 2024 row has its own key and is untouched.
  save(R"({"property_tag": "Oak Ave", "year": 2025, "fair_days": "200", "personal_days": null})");
  EXPECT_EQ(days(2025), "Maple St null null;Oak Ave 200 null;");
  EXPECT_EQ(days(2024), "Oak Ave 0 0;");
  // Each save is logged, replacements included, in the order of the calls; unset counts are
  // written as None.
  EXPECT_EQ(audit_rows(), (std::vector<std::string>{"update property_days - Oak Ave 2025: fair=None personal=14",
                                                    "update property_days - Maple St 2025: fair=None personal=None",
                                                    "update property_days - Oak Ave 2024: fair=0 personal=0",
                                                    "update property_days - Oak Ave 2025: fair=200 personal=None"}));
}

TEST(PropertyDaysYear, QueryValue) {
  // Without a year in the query the answer is the year before the current one, so a day in 2026
  // gives 2025.
  const std::int64_t last_year = std::stoll(today_iso().substr(0, 4)) - 1;
  EXPECT_EQ(property_days_year(std::nullopt), last_year);
  EXPECT_EQ(property_days_year("2024"), 2024);
  // An empty value is refused rather than treated like a missing one, and "2024.0" is refused
  // although its value is whole.
  for (const std::string bad : {"", "abc", "2024.0", "20 24"}) {
    EXPECT_EQ(refusal_of([&] { property_days_year(bad); }), (Refused{400, "year must be a number"})) << "'" << bad << "'";
  }
}

}  // namespace
}  // namespace quilby
