/*
 * Sends profile changes through check_profile_change and then save_profile_change, and compares
 * the profile row, the registry name and the audit log afterwards. The check needs only the body
 * and the company id and yields the change to save; the save writes it, inside a transaction that
 * the caller opens and commits. A company's name is held both in the registry and in the profile
 * row, so the tests watch that a rename reaches both and that a failure reaches neither.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/refusal.h"
#include "settings/display_dates.h"
#include "settings/logo_data.h"
#include "settings/profile.h"
#include "settings_fixture.h"

namespace quilby::test {
namespace {

using ProfileTest = SettingsTest;

// The tail shared by the date format refusals, after the value that was sent. The last format
// contains a comma itself, so the list holds four formats.
const std::string FORMATS_MESSAGE = ". Choose one of: YYYY-MM-DD, MM/DD/YYYY, DD/MM/YYYY, Mon DD, YYYY.";
const std::string NOT_RASTER = "Logo must be a PNG, JPEG, GIF or WebP image in a base64 data URL.";

// A well-formed PNG data URL of exactly `length` characters.
std::string png_logo(std::size_t length) {
  // The length includes this prefix of 22 characters and must not be smaller, because the
  // subtraction below is unsigned and would wrap round to a huge count.
  const std::string prefix = "data:image/png;base64,";
  return prefix + std::string(length - prefix.size(), 'A');
}

// Only the members named in `stored` are compared after an accepted change, so a case lists just
// what it is about. For a refused change it stays empty, and the whole row must be as it was.
struct CheckCase {
  const char* what;
  Json body;
  std::string refusal;  // "" when the change is accepted
  Json stored;          // the profile members it must leave, when accepted
};

// Runs the checks and, when they pass, saves on a transaction that commits.
std::string run(SQLite::Database& db, const Json& body) {
  try {
    // The check runs before the transaction opens, so a refused body starts no write. A refusal
    // thrown by the save skips the commit, and the transaction rolls back as it is destroyed.
    const ProfileChange change = check_profile_change(body, "acme");
    SQLite::Transaction transaction(db);
    save_profile_change(db, change, "acme");
    transaction.commit();
    return {};
  } catch (const Refusal& refusal) {
    // Status and text are joined so that one comparison covers both; an empty answer means the
    // change was saved.
    return std::to_string(refusal.status()) + " " + refusal.what();
  }
}

TEST_F(ProfileTest, ChecksRunInOrderAndTheFirstFailureWritesNothing) {
  // One character over the limit of 100.
  const std::string too_long(101, 'x');
  // Two rows carry two faults each to fix the order of checks: the name comes before the date
  // format, and the date format before the logo. Names clash without regard to case or outer
  // spaces, but the message quotes the trimmed text as sent. For the segment flag the text "false"
  // counts as off, although it is not empty. A logo payload must be non-empty and come in groups
  // of four characters, with padding only at its end, so "AAA==" fails with five.
  const CheckCase cases[] = {
      {"empty body", Json::object(), "", {{"company_name", ""}, {"date_format", "YYYY-MM-DD"}}},
      {"texts trimmed, null cleared",
       {{"address1", "  12 Elm St "}, {"city", nullptr}, {"tax_id", "\t12-345\n"}},
       "",
       {{"address1", "12 Elm St"}, {"city", ""}, {"tax_id", "12-345"}}},
      {"blank printed name renames nothing", {{"company_name", "   "}}, "", {{"company_name", ""}}},
      {"rename to a free name", {{"company_name", " Acme Holdings "}}, "", {{"company_name", "Acme Holdings"}}},
      {"duplicate name", {{"company_name", "Beta LLC"}}, "400 Another database is already named \"Beta LLC\".", {}},
      {"duplicate in other case, trimmed",
       {{"company_name", "  beta llc "}},
       "400 Another database is already named \"beta llc\".",
       {}},
      {"name too long", {{"company_name", too_long}}, "400 That name is too long (limit 100 characters).", {}},
      {"rename check before the date format",
       {{"company_name", "BETA LLC"}, {"date_format", "bad"}},
       "400 Another database is already named \"BETA LLC\".",
       {}},
      {"printed name not text", {{"company_name", 12}}, "400 The field company_name must be text.", {}},
      {"contact field not text", {{"zip", 12345}}, "400 The field zip must be text.", {}},
      {"each date format", {{"date_format", "Mon DD, YYYY"}}, "", {{"date_format", "Mon DD, YYYY"}}},
      {"unknown date format",
       {{"date_format", "DD.MM.YYYY"}},
       "400 Unsupported date format 'DD.MM.YYYY'" + FORMATS_MESSAGE,
       {}},
      {"date format not text", {{"date_format", 5}}, "400 Unsupported date format 5" + FORMATS_MESSAGE, {}},
      {"date format before the logo",
       {{"date_format", "iso"}, {"logo_data", 1}},
       "400 Unsupported date format 'iso'" + FORMATS_MESSAGE,
       {}},
      {"segment flag true", {{"segment_required", true}}, "", {{"segment_required", 1}}},
      {"segment flag 0", {{"segment_required", 0}}, "", {{"segment_required", 0}}},
      {"segment flag \"yes\"", {{"segment_required", "yes"}}, "", {{"segment_required", 1}}},
      {"segment flag \"false\"", {{"segment_required", "false"}}, "", {{"segment_required", 0}}},
      {"segment flag null", {{"segment_required", nullptr}}, "", {{"segment_required", 0}}},
      {"logo not text", {{"logo_data", 42}}, "400 Logo must be a data URL string.", {}},
      {"logo null", {{"logo_data", nullptr}}, "400 Logo must be a data URL string.", {}},
      {"logo not a data URL",
       {{"logo_data", "https://example.com/logo.png"}},
       "400 Logo must be an image (a data:image/... URL).",
       {}},
      {"logo at the limit", {{"logo_data", png_logo(MAX_LOGO_CHARS)}}, "", {{"logo_data", png_logo(MAX_LOGO_CHARS)}}},
      {"logo over the limit",
       {{"logo_data", png_logo(MAX_LOGO_CHARS + 1)}},
       "400 That logo image is too large. Please use an image under about 500 KB.",
       {}},
      {"logo removed", {{"logo_data", ""}}, "", {{"logo_data", ""}}},
      {"padded jpeg",
       {{"logo_data", "data:image/jpeg;base64,/9j/4A=="}},
       "",
       {{"logo_data", "data:image/jpeg;base64,/9j/4A=="}}},
      {"gif", {{"logo_data", "data:image/gif;base64,R0lGODlh"}}, "", {{"logo_data", "data:image/gif;base64,R0lGODlh"}}},
      {"webp",
       {{"logo_data", "data:image/webp;base64,UklGRg=="}},
       "",
       {{"logo_data", "data:image/webp;base64,UklGRg=="}}},
      {"svg can carry script", {{"logo_data", "data:image/svg+xml;base64,PHN2Zz4="}}, "400 " + NOT_RASTER, {}},
      {"svg as text", {{"logo_data", "data:image/svg+xml,<svg onload=alert(1)>"}}, "400 " + NOT_RASTER, {}},
      {"markup as payload",
       {{"logo_data", "data:image/png;base64,\"><script>alert(1)</script>"}},
       "400 " + NOT_RASTER,
       {}},
      {"not base64", {{"logo_data", "data:image/png,rawbytes"}}, "400 " + NOT_RASTER, {}},
      {"empty payload", {{"logo_data", "data:image/png;base64,"}}, "400 " + NOT_RASTER, {}},
      {"padding mid-way", {{"logo_data", "data:image/png;base64,AA==AAAA"}}, "400 " + NOT_RASTER, {}},
      {"impossible length", {{"logo_data", "data:image/png;base64,AAAAA"}}, "400 " + NOT_RASTER, {}},
      {"short padded quantum", {{"logo_data", "data:image/png;base64,AAA=="}}, "400 " + NOT_RASTER, {}},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.what);
    // An accepted case changes the row and perhaps the registry, so both are reset before each
    // case. The city starts filled so that the case sending null for it really has something to
    // clear.
    db.exec("UPDATE company_profile SET company_name = '', address1 = '', city = 'Springfield', tax_id = '', "
            "date_format = 'YYYY-MM-DD', segment_required = 0, logo_data = ''");
    write_companies(Json::array({company("acme", "Acme Rentals"), company("beta", "Beta LLC")}));
    // Taken after the reset and before the run, so any difference found later comes from the run
    // alone.
    const Json before = read_profile(db);
    const Json audit_before = query_rows("SELECT count(*) FROM audit_log");

    const std::string answer = run(db, c.body);
    EXPECT_EQ(answer, c.refusal) << "body " << c.body.dump().substr(0, 200);
    // A refusal must leave all three places alone: the profile row, the audit log and the
    // registry.
    if (!c.refusal.empty()) {
      EXPECT_EQ(read_profile(db), before);
      EXPECT_EQ(query_rows("SELECT count(*) FROM audit_log"), audit_before);
      EXPECT_EQ(registry_name("acme"), "Acme Rentals");
      continue;
    }
    const Json after = read_profile(db);
    for (const auto& [column, value] : c.stored.items()) {
      // A logo at the limit would flood the failure output, so the profile is printed only for the
      // other columns.
      EXPECT_EQ(after[column], value) << "column " << column << (column == "logo_data" ? "" : " in " + after.dump());
    }
  }
}

TEST_F(ProfileTest, UpdateWritesOnlyTheColumnsSentAndStampsTheRow) {
  // A stamp far in the past makes any new one differ from it, however quickly the test runs. The
  // phone number is there to show that a column not sent keeps its value.
  db.exec("UPDATE company_profile SET phone = '555-0100', updated_at = '2000-01-01 00:00:00'");
  EXPECT_EQ(run(db, {{"city", "Salem"}}), "");
  const Json profile = read_profile(db);
  EXPECT_EQ(profile["city"], "Salem");
  EXPECT_EQ(profile["phone"], "555-0100");
  EXPECT_NE(profile["updated_at"], "2000-01-01 00:00:00");

  db.exec("UPDATE company_profile SET updated_at = '2000-01-01 00:00:00'");
  EXPECT_EQ(run(db, Json::object()), "");
  EXPECT_EQ(read_profile(db)["updated_at"], "2000-01-01 00:00:00") << "nothing sent, nothing stamped";
  // Two saves give two entries: the empty body changes and stamps nothing but is still recorded.
  EXPECT_EQ(query_rows("SELECT action, entity, entity_id, summary FROM audit_log ORDER BY id"),
            Json::parse(R"([["update","company_profile",1,"Updated company profile"],
                            ["update","company_profile",1,"Updated company profile"]])"));
}

TEST_F(ProfileTest, MissingRowReadsAsDefaultsAndIsCreatedOnSave) {
  db.exec("DELETE FROM company_profile");
  // These defaults hold no id and no mail port, as there is no row to take them from.
  EXPECT_EQ(read_profile(db), Json::parse(R"({"company_name":"","address1":"","address2":"","city":"","state":"",
      "zip":"","country":"","phone":"","email":"","website":"","tax_id":"","logo_data":"",
      "date_format":"YYYY-MM-DD","segment_required":0})"));
  // The body sends only the state, so the id 1 and the port 587 read below come with the row
  // created by this save.
  EXPECT_EQ(run(db, {{"state", "OR"}}), "");
  const Json profile = read_profile(db);
  EXPECT_EQ(profile["id"], 1);
  EXPECT_EQ(profile["state"], "OR");
  EXPECT_EQ(profile["smtp_port"], 587);
}

TEST_F(ProfileTest, RenameKeepsRegistryAndPrintedNameTogetherAndIsAudited) {
  // The new name differs from the company's own only in case. It must not clash with itself as a
  // duplicate, yet it must still count as a rename, so the two comparisons treat case differently.
  const ProfileChange change = check_profile_change({{"company_name", "  acme rentals "}}, "acme");
  SQLite::Transaction transaction(db);
  const ProfileSaved saved = save_profile_change(db, change, "acme");
  transaction.commit();

  EXPECT_EQ(saved.name, "acme rentals");
  EXPECT_EQ(saved.renamed_from, "Acme Rentals");
  EXPECT_EQ(registry_name("acme"), "acme rentals");
  EXPECT_EQ(registry_name("beta"), "Beta LLC");
  EXPECT_EQ(read_profile(db)["company_name"], "acme rentals");
  // The rename is recorded before the update. Its entity id is the company's text id, while the
  // profile row is recorded under the number 1.
  EXPECT_EQ(query_rows("SELECT action, entity, entity_id, summary, detail FROM audit_log ORDER BY id"),
            Json::parse(R"([["rename","company","acme","Renamed company \"Acme Rentals\" to \"acme rentals\"",
                              "{\"from\":\"Acme Rentals\",\"to\":\"acme rentals\"}"],
                            ["update","company_profile",1,"Updated company profile",""]])"));
}

TEST_F(ProfileTest, SameNameRenamesNothing) {
  const ProfileChange change = check_profile_change({{"company_name", "Acme Rentals"}}, "acme");
  const ProfileSaved saved = save_profile_change(db, change, "acme");
  EXPECT_EQ(saved.name, "Acme Rentals");
  // An unset value tells the caller that no rename took place, even though the body did send a
  // name. The log then holds the update alone.
  EXPECT_EQ(saved.renamed_from, std::nullopt);
  EXPECT_EQ(query_rows("SELECT action FROM audit_log"), Json::parse(R"([["update"]])"));
}

TEST_F(ProfileTest, UnknownCompanyCannotBeRenamed) {
  try {
    // The refusal already comes from the check, so no database is passed. Without FAIL() the test
    // would pass silently if nothing were thrown.
    check_profile_change({{"company_name", "New Name"}}, "gone");
    FAIL() << "no refusal";
  } catch (const Refusal& refusal) {
    EXPECT_EQ(refusal.status(), 400);
    EXPECT_STREQ(refusal.what(), "Unknown database.");
  }
}

TEST_F(ProfileTest, RegistryThatCannotBeRewrittenRollsEverythingBack) {
  const Json before = read_profile(db);
  // This change passes the checks; it is the save that fails. The city is sent as well, to show
  // that an ordinary column is undone together with the name.
  const ProfileChange change = check_profile_change({{"company_name", "Acme Holdings"}, {"city", "Salem"}}, "acme");
  // The registry is replaced through "companies.json.tmp"; a folder there makes that fail even for root.
  std::filesystem::create_directory(data_dir / "companies.json.tmp");
  std::string message;
  int status = 0;
  try {
    // The transaction lives inside the try block, so it is destroyed and rolled back before the
    // handler runs, and the reads below see the restored row.
    SQLite::Transaction transaction(db);
    save_profile_change(db, change, "acme");
    transaction.commit();
  } catch (const Refusal& refusal) {
    status = refusal.status();
    message = refusal.what();
  }
  EXPECT_EQ(status, 500);
  // Only the start and the end are compared, because the text between them carries the system's
  // own error wording, which differs between platforms.
  EXPECT_TRUE(message.starts_with("The company profile could not be renamed (system_error: ")) << message;
  EXPECT_TRUE(message.ends_with("). No changes were saved.")) << message;
  EXPECT_EQ(registry_name("acme"), "Acme Rentals");
  EXPECT_EQ(read_profile(db), before);
  // The log is still empty, so neither the rename nor the update left an entry behind.
  EXPECT_EQ(query_rows("SELECT count(*) FROM audit_log"), Json::parse("[[0]]"));
}

TEST_F(ProfileTest, ActiveDateFormatFallsBackWhenNoCompanyIsOpen) {
  // The call takes no database, so it depends on which company is open. With none open it gives
  // the same format as a missing profile row.
  EXPECT_EQ(active_date_format(), "YYYY-MM-DD");
}

}  // namespace
}  // namespace quilby::test
