/*
 * Sends GET and PUT requests for the company profile to one shared app, then compares what the
 * reply, the stored profile and the registry say the company is called. The tests share that app
 * and its companies, so those that depend on the current name first put it back with set_name.
 * Save failures come from real obstacles on disk, and the profile read before such a request is
 * compared whole with the one read after it. The last test renders a template in this process to
 * see a saved date format reach a page.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "shell/pages.h"
#include "storage_faults.h"
#include "open_company_suite.h"
#include "test_app.h"
#include "vault/active_company.h"
#include "vault/persist.h"
#include "vault/registry.h"

namespace quilby::test {
namespace {

// One unlocked company, "Acme Rentals", beside "Beta LLC", for the whole suite.
class ProfileApiTest : public OpenCompanySuite<ProfileApiTest> {
 protected:
  // Acme is created second so that it is the active company when its id is read. If its creation
  // fails, the ASSERT leaves this function early and acme_id stays empty, which the first test
  // checks for.
  static void SetUpTestSuite() {
    open_company("Beta LLC", "password-beta");
    ASSERT_EQ(app->create_company(*client, "Acme Rentals", "password-acme").status, 302);
    acme_id = get_active_id();
  }
  // Reads the registry directly rather than over HTTP, so it can disagree with the profile if a
  // rename reaches only one of them. An unknown id gives an empty string.
  static std::string registry_name() { return company_by_id(acme_id).value_or(Json::object()).value("name", ""); }

  static void set_name(const std::string& name) {
    ASSERT_EQ(client->put("/api/company/profile", {{"company_name", name}}).status, 200);
  }

  // Static because gtest builds a new fixture object for each test, while the id is found once for
  // the suite.
  static inline std::string acme_id;
};

TEST_F(ProfileApiTest, GetShowsTheProfileWithTheRegistryNameAndNoMailPassword) {
  ASSERT_FALSE(acme_id.empty());
  const Reply reply = client->get("/api/company/profile");
  ASSERT_EQ(reply.status, 200) << reply.body;
  const Json profile = reply.json();
  EXPECT_EQ(profile.value("name", ""), registry_name()) << reply.body;
  EXPECT_EQ(profile.value("id", 0), 1) << reply.body;
  EXPECT_TRUE(profile.contains("smtp_host")) << reply.body;
  EXPECT_FALSE(profile.contains("smtp_password")) << reply.body;
}

// The body is raw text, not Json, so that malformed input can be sent as it stands.
struct PutCase {
  const char* what;
  std::string body;
  int status;
  Json answer;
};

// The cases run in order on the same company and build on each other. "format only" stores the
// format and city that the refused cases after it must leave alone, and the last case reports
// "Acme Rentals" as the old name only because set_name and the cases before it left that name in
// place.
TEST_F(ProfileApiTest, PutAnswers) {
  set_name("Acme Rentals");
  const PutCase cases[] = {
      {"not an object", "[1, 2]", 400, {{"error", "Invalid request body."}}},
      {"not JSON counts as empty", "{oops", 200, {{"success", true}, {"name", nullptr}, {"renamed_from", nullptr}}},
      {"format only", R"({"date_format": "DD/MM/YYYY", "city": " Salem "})", 200,
       {{"success", true}, {"name", nullptr}, {"renamed_from", nullptr}}},
      {"duplicate name wins over a bad format", R"({"company_name": "beta llc", "date_format": "bad"})", 400,
       {{"error", "Another database is already named \"beta llc\"."}}},
      {"bad format", R"({"date_format": "bad"})", 400,
       {{"error", "Unsupported date format 'bad'. Choose one of: YYYY-MM-DD, MM/DD/YYYY, DD/MM/YYYY, Mon DD, YYYY."}}},
      {"same name", R"({"company_name": "Acme Rentals"})", 200,
       {{"success", true}, {"name", "Acme Rentals"}, {"renamed_from", nullptr}}},
      {"own name in other case", R"({"company_name": "ACME RENTALS "})", 200,
       {{"success", true}, {"name", "ACME RENTALS"}, {"renamed_from", "Acme Rentals"}}},
  };
  for (const PutCase& c : cases) {
    const Reply reply = client->send("PUT", "/api/company/profile", c.body, "application/json");
    EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.body;
    EXPECT_EQ(reply.json(), c.answer) << c.what << ": " << reply.body;
  }
  // What is left after the whole run: " Salem " was stored without its outer spaces, "bad" did not
  // replace DD/MM/YYYY, and the new spelling of the name is in both the profile and the registry.
  const Json profile = client->get("/api/company/profile").json();
  EXPECT_EQ(profile.value("date_format", ""), "DD/MM/YYYY");
  EXPECT_EQ(profile.value("city", ""), "Salem");
  EXPECT_EQ(profile.value("company_name", ""), "ACME RENTALS");
  EXPECT_EQ(profile.value("name", ""), "ACME RENTALS");
  EXPECT_EQ(registry_name(), "ACME RENTALS");
  EXPECT_EQ(company_by_id("beta_llc").value_or(Json::object()).value("name", ""), "Beta LLC");
}

TEST_F(ProfileApiTest, RegistryWriteFailureSavesNothing) {
  set_name("Acme Rentals");
  const Json before = client->get("/api/company/profile").json();
  // The registry is replaced through "companies.json.tmp"; a folder there makes that fail even for root.
  const std::filesystem::path blocker = app->data_dir() / "companies.json.tmp";
  std::filesystem::create_directory(blocker);
  const Reply reply = client->put("/api/company/profile", {{"company_name", "Acme Holdings"}, {"city", "Eugene"}});
  // Removed before the first expectation, since the retry below needs the path free.
  std::filesystem::remove(blocker);

  EXPECT_EQ(reply.status, 500) << reply.body;
  const std::string error = reply.json().value("error", "");
  // The text between these two ends comes from the system error, so only the fixed parts are
  // compared.
  EXPECT_TRUE(error.starts_with("The company profile could not be renamed (system_error: ")) << error;
  EXPECT_TRUE(error.ends_with("). No changes were saved.")) << error;
  EXPECT_EQ(registry_name(), "Acme Rentals");
  // Comparing whole profiles also catches a city saved without the name.
  EXPECT_EQ(client->get("/api/company/profile").json(), before);

  // Once the registry can be written again the same change goes through whole.
  const Reply retry = client->put("/api/company/profile", {{"company_name", "Acme Holdings"}, {"city", "Eugene"}});
  EXPECT_EQ(retry.json(), (Json{{"success", true}, {"name", "Acme Holdings"}, {"renamed_from", "Acme Rentals"}}));
  EXPECT_EQ(registry_name(), "Acme Holdings");
  EXPECT_EQ(client->get("/api/company/profile").json().value("company_name", ""), "Acme Holdings");
}

TEST_F(ProfileApiTest, RenameWhoseSnapshotFailsKeepsTheOldNameInTheRegistry) {
  set_name("Acme Rentals");
  const Json before = client->get("/api/company/profile").json();
  const std::string db = company_by_id(acme_id).value_or(Json::object()).value("db", "");
  const auto enc_size = std::filesystem::file_size(app->data_dir() / (db + ".enc"));
  Reply reply;
  {
    // Leaves room for 1,024 more bytes while address1 alone brings 65,536, so the new snapshot
    // cannot fit. The limit object ends with this block, before the checks that follow.
    FileSizeLimit limit(enc_size + 1024);
    reply = client->put("/api/company/profile",
                        {{"company_name", "Acme Holdings"}, {"address1", std::string(64 * 1024, 'x')}});
  }
  EXPECT_EQ(reply.status, 500) << reply.body;
  EXPECT_TRUE(reply.json().value("error", "").starts_with(ROLLED_BACK_MESSAGE)) << reply.body;
  EXPECT_EQ(registry_name(), "Acme Rentals");
  EXPECT_EQ(client->get("/api/company/profile").json(), before);
}

TEST_F(ProfileApiTest, PagesShowDatesInTheCompanyFormat) {
  // The share folder is a setting of the whole process, so it is kept here and put back before the
  // expectations.
  const std::filesystem::path shipped = share_dir();
  const std::filesystem::path probe = make_temp_dir("quilby-pages");
  std::filesystem::create_directory(probe / "templates");
  // Prints the raw format, a bar, then one date passed through fmt_date. With "Mon DD, YYYY",
  // 2026-08-05 becomes "Aug 05, 2026".
  std::ofstream(probe / "templates" / "probe.html") << "{{company_date_format}}|{{#fmt_date}}{{due}}{{/fmt_date}}";
  set_share_dir(probe);
  const Json values = {{"due", "2026-08-05"}};
  // Rendering once under the old format means that a format remembered from then would show up in
  // the second result.
  const std::string before = render_template("probe.html", values);
  const Reply reply = client->put("/api/company/profile", {{"date_format", "Mon DD, YYYY"}});
  const std::string after = render_template("probe.html", values);
  set_share_dir(shipped);
  std::filesystem::remove_all(probe);

  EXPECT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(after, "Mon DD, YYYY|Aug 05, 2026") << "before the change: " << before;
}

}  // namespace
}  // namespace quilby::test
