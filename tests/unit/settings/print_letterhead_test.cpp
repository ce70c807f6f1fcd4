// What every printed page's head is given: the registry name for a blank printed name, and
// the profile without its SMTP password.
#include <gtest/gtest.h>

#include "settings/letterhead.h"
#include "settings_fixture.h"

namespace quilby::test {
namespace {

class PrintLetterheadTest : public SettingsTest {};

TEST_F(PrintLetterheadTest, NameFallsBackAndTheProfileKeepsNoPassword) {
  db.exec("INSERT OR IGNORE INTO company_profile (id) VALUES (1)");
  db.exec("UPDATE company_profile SET company_name = '  ', smtp_password = 'hunter2', city = 'Dayton', "
          "state = 'OH' WHERE id = 1");
  const Json values = letterhead(db);
  EXPECT_EQ(values["company_name"], "Acme Rentals") << "a blank printed name gives the registry name";
  EXPECT_EQ(values["company_addr"], Json::array({"Dayton, OH"}));
  EXPECT_FALSE(values["company"].contains("smtp_password")) << values["company"].dump();
  EXPECT_EQ(values.dump().find("hunter2"), std::string::npos);
}

}  // namespace
}  // namespace quilby::test
