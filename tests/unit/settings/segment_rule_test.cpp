/*
 * Checks that a blank segment blocks saving only when the company profile demands one, and that an
 * unrecognised stored date format gives way to the ISO one. Each table case rewrites profile row 1
 * in the fixture's in-memory database, then calls the function under test on that same connection.
 * Where the row or its columns are absent, the lenient defaults are expected.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "settings/display_dates.h"
#include "settings/segment_rule.h"
#include "settings_fixture.h"

namespace quilby::test {
namespace {

using SegmentRuleTest = SettingsTest;

struct SegmentCase {
  // Held as an int so that values other than 1 can be stored: 7 with an empty tag is refused too.
  int required;
  std::string tag;
  bool refused;
};

TEST_F(SegmentRuleTest, BlankSegmentsAreRefusedOnlyWhenRequired) {
  const SegmentCase cases[] = {
      {1, "", true},           {1, "   \t ", true},  {1, "Maple St", false}, {1, "  Oak  ", false},
      {0, "", false},          {0, "  ", false},     {0, "Maple St", false}, {7, "", true},
  };
  for (const SegmentCase& c : cases) {
    SQLite::Statement set(db, "UPDATE company_profile SET segment_required = ? WHERE id = 1");
    set.bind(1, c.required);
    set.exec();
    const std::optional<std::string> expected =
        c.refused ? std::optional<std::string>(SEGMENT_REQUIRED_MSG) : std::nullopt;
    EXPECT_EQ(segment_error(db, c.tag), expected) << "required=" << c.required << " tag=\"" << c.tag << "\"";
  }
}

TEST_F(SegmentRuleTest, MissingRowOrColumnNeverBlocksSaving) {
  db.exec("DELETE FROM company_profile");
  EXPECT_FALSE(segment_required(db));
  EXPECT_EQ(segment_error(db, ""), std::nullopt);

  // This table has a row but neither setting column, so SQLite rejects a query naming one; the
  // functions must still answer with their defaults.
  SQLite::Database old(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  old.exec("CREATE TABLE company_profile (id INTEGER PRIMARY KEY, company_name TEXT)");
  old.exec("INSERT INTO company_profile (id) VALUES (1)");
  EXPECT_FALSE(segment_required(old));
  EXPECT_EQ(segment_error(old, " "), std::nullopt);
  EXPECT_EQ(date_format_of(old), "YYYY-MM-DD");
}

TEST_F(SegmentRuleTest, StoredDateFormatFallsBackToIso) {
  // Matching is case-sensitive: "dd/mm/yyyy" falls back.
  const std::pair<std::string, std::string> cases[] = {
      {"DD/MM/YYYY", "DD/MM/YYYY"}, {"Mon DD, YYYY", "Mon DD, YYYY"}, {"dd/mm/yyyy", "YYYY-MM-DD"}, {"", "YYYY-MM-DD"}};
  for (const auto& [stored, shown] : cases) {
    SQLite::Statement set(db, "UPDATE company_profile SET date_format = ? WHERE id = 1");
    set.bind(1, stored);
    set.exec();
    EXPECT_EQ(date_format_of(db), shown) << "stored \"" << stored << "\"";
  }
  db.exec("DELETE FROM company_profile");
  EXPECT_EQ(date_format_of(db), "YYYY-MM-DD");
}

}  // namespace
}  // namespace quilby::test
