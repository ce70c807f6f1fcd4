/*
 * Checks how companies are stored in the registry, given ids, renamed, chosen as active and
 * matched to their database files, and then how repeated unlock attempts are slowed down. The
 * registry tests share a fixture that gives them a temporary base directory; they plant files
 * there and read the outcome through functions that take no directory argument. The throttle test
 * passes in its own clock values, so it covers minutes of waiting without sleeping.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "company_app.h"
#include "shell/base_dir.h"
#include "vault/active_company.h"
#include "vault/registry.h"
#include "vault/unlock_throttle.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;

// Takes a whole string because "é" is two bytes in UTF-8, which the count-and-character
// constructor of std::string cannot repeat.
std::string repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::make_temp_dir("quilby-registry");
    // Must run before any registry call, since those find their files through the base directory.
    set_base_dir(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The temporary stream closes at the end of the statement, so the content is on disk before the
  // next call reads it. An existing file is replaced.
  void write(const std::string& name, const std::string& content) { std::ofstream(dir_ / name) << content; }
  fs::path dir_;
};

TEST_F(RegistryTest, MissingFileReadsAsTheUnsavedDefaultCompany) {
  EXPECT_EQ(load_companies().dump(), Json::array({default_company()}).dump());
  EXPECT_EQ(get_active_id(), "default");
  EXPECT_EQ(get_db_path(), dir_ / "accounting.db");
  EXPECT_EQ(db_state(default_company()), "empty");
  EXPECT_FALSE(fs::exists(registry_path()));
}

// The cases share one registry, so their order matters. In "Acme & Sons" the space, ampersand and
// space each become an underscore; "acme - sons" reduces to the same id and gets _2. A name with
// nothing usable becomes "company".
TEST_F(RegistryTest, IdsComeFromTheFirstNameAndNeverCollide) {
  struct Case {
    std::string name;
    std::string id;
  };
  const Case cases[] = {
      {"Acme & Sons", "acme___sons"},
      {"acme - sons", "acme___sons_2"},
      {"!!!", "company"},
      {"???", "company_2"},
      {"  Élan Rentals  ", "élan_rentals"},
      {"Müller GmbH 2", "müller_gmbh_2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(add_company(c.name).value("id", ""), c.id) << c.name << "\nregistry: " << load_companies().dump(2);
  }
  const Json companies = load_companies();
  // Six added companies plus the default one make seven entries.
  ASSERT_EQ(companies.size(), 1 + std::size(cases)) << companies.dump(2);
  EXPECT_EQ(companies[1].dump(),
            Json({{"id", "acme___sons"}, {"name", "Acme & Sons"}, {"db", "acme___sons.db"}, {"properties", Json::array()}})
                .dump());
  EXPECT_FALSE(fs::exists(dir_ / "companies.json.tmp"));
}

// No entry uses the id "acme" here; the stray encrypted file alone is enough to block it.
TEST_F(RegistryTest, AnIdWhoseFilesAlreadyExistIsNotReused) {
  write("acme.db.enc", "someone's books");
  EXPECT_EQ(add_company("Acme").value("id", ""), "acme_2");
}

TEST_F(RegistryTest, OlderMembersSurviveARewrite) {
  write("companies.json", R"([{"id":"old","name":"Old Books","db":"/abs/old.db","properties":["Elm St"],"color":"red"}])");
  EXPECT_EQ(db_path_for(load_companies()[0]), fs::path("/abs/old.db"));
  add_company("New");
  const Json companies = load_companies();
  EXPECT_EQ(companies[0].value("color", ""), "red") << companies.dump(2);
  EXPECT_EQ(companies[0]["properties"], Json::array({"Elm St"}));
  std::ifstream in(registry_path());
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("\n  {\n    \"id\": \"old\""), std::string::npos) << text;  // two-space indent
}

TEST_F(RegistryTest, ABrokenRegistryFailsEveryOperation) {
  write("companies.json", "{not json");
  EXPECT_ANY_THROW(load_companies());
  EXPECT_ANY_THROW(add_company("X"));
  EXPECT_ANY_THROW(get_active_id());
}

// An id that matches no company is still returned by get_active_id, while get_active_company falls
// back to the first entry. Blank text counts as no file.
TEST_F(RegistryTest, ActiveCompanyFollowsTheFileElseTheFirstEntry) {
  write("companies.json", R"([{"id":"a","name":"A","db":"a.db"},{"id":"b","name":"B","db":"b.db"}])");
  struct Case {
    const char* file;  // nullptr: no file
    std::string id;
    std::string company;
  };
  const Case cases[] = {{nullptr, "a", "a"}, {"  b \n", "b", "b"}, {"   ", "a", "a"}, {"gone", "gone", "a"}};
  for (const Case& c : cases) {
    // Clears what the previous case left, so the no-file case would hold in any position.
    fs::remove(dir_ / "active_company.txt");
    if (c.file) write("active_company.txt", c.file);
    EXPECT_EQ(get_active_id(), c.id) << (c.file ? c.file : "(no file)");
    EXPECT_EQ(get_active_company().value("id", ""), c.company) << (c.file ? c.file : "(no file)");
  }
  set_active("b");
  EXPECT_EQ(get_db_path(), dir_ / "b.db");
}

TEST_F(RegistryTest, StateFollowsTheFilesOnDisk) {
  const Json company = {{"id", "s"}, {"name", "S"}, {"db", "s.db"}};
  EXPECT_EQ(db_state(company), "empty");
  write("s.db", "plain");
  EXPECT_EQ(db_state(company), "plaintext");
  // Both files now exist, and the encrypted one decides the state.
  write("s.db.enc", "sealed");
  EXPECT_EQ(db_state(company), "encrypted");
}

TEST_F(RegistryTest, RenameCheckAndRename) {
  add_company("Acme & Sons");
  add_company("Beta");
  struct Case {
    std::string cid;
    std::string name;
    std::optional<std::string> error;
  };
  // The name with 50 "e" and 50 "é" is 150 bytes but 100 characters, so it passes. The explicit
  // length 9 keeps the text after the NUL, which a plain literal would lose. A company may change
  // the case of its own name, but not take another's in different case.
  const Case cases[] = {
      {"beta", "   ", "A company name cannot be blank."},
      {"beta", std::string(101, 'x'), "That name is too long (limit 100 characters)."},
      {"beta", std::string(100, 'x'), std::nullopt},
      {"beta", std::string(50, 'e') + repeat("é", 50), std::nullopt},  // characters, not bytes
      {"beta", repeat("é", 101), "That name is too long (limit 100 characters)."},
      {"beta", std::string("Null\0Byte", 9), "A company name cannot contain control characters."},
      {"beta", "Tab\tinside", "A company name cannot contain control characters."},
      {"nobody", "Gamma", "Unknown database."},
      {"beta", " ACME & sons ", "Another database is already named \"ACME & sons\"."},
      {"beta", "BETA", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rename_company_precheck(c.cid, c.name), c.error) << c.cid << " -> '" << c.name << "'";
  }
  // A rename returns the old name, or nothing when the trimmed name is already in place. "Beta"
  // coming back also shows that the prechecks changed nothing.
  EXPECT_EQ(rename_company("beta", " BETA "), "Beta");
  EXPECT_EQ(rename_company("beta", "BETA"), std::nullopt);
  const Json renamed = *company_by_id("beta");
  EXPECT_EQ(renamed.value("name", ""), "BETA");
  // The database file keeps its name, so a rename moves no books.
  EXPECT_EQ(renamed.value("db", ""), "beta.db");
}

// From the fifth failure the wait is 5 seconds doubled per further failure: the tenth gives 160,
// and the eleventh would give 320 but is held at 300.
TEST(UnlockThrottle, WaitsDoubleFromTheFifthFailureUpToFiveMinutes) {
  const std::string cid = "throttle-waits";
  const int expected_wait[] = {0, 0, 0, 0, 5, 10, 20, 40, 80, 160, 300, 300};
  auto at = ThrottleClock::now();
  for (int failure = 1; failure <= 12; ++failure) {
    // A claim that returns 0 is admitted and counts as a failure until a reset.
    ASSERT_EQ(throttle_claim(cid, at), 0) << "claim " << failure;
    const int wait = expected_wait[failure - 1];
    EXPECT_EQ(throttle_check(cid, at + std::chrono::milliseconds(1)), wait) << "after failure " << failure;
    // A claim while locked out is refused and not counted.
    if (wait > 0) {
      EXPECT_EQ(throttle_claim(cid, at + std::chrono::milliseconds(1)), wait);
    }
    // Moves to the exact end of the wait, where the next claim must be admitted.
    at += std::chrono::seconds(wait);
  }
  // The loop has already added the last 300 seconds, so this steps back to the twelfth claim.
  const auto start = at - std::chrono::seconds(300);
  struct Later {
    double seconds;
    int left;
  };
  // After the twelfth failure: 300 s from its claim.
  const Later later[] = {{0.5, 300}, {298.5, 2}, {299.2, 1}, {300.0, 0}, {400.0, 0}};
  // Remaining time is rounded up to whole seconds: 298.5 seconds in, 1.5 are left and 2 is
  // reported.
  for (const Later& l : later) {
    const auto when = start + std::chrono::duration_cast<ThrottleClock::duration>(std::chrono::duration<double>(l.seconds));
    EXPECT_EQ(throttle_check(cid, when), l.left) << l.seconds << " s later";
  }
  throttle_reset(cid);
  EXPECT_EQ(throttle_check(cid, start), 0);
  // With the old count this claim would be refused or followed by a 300 second wait.
  EXPECT_EQ(throttle_claim(cid, start), 0);
  EXPECT_EQ(throttle_check(cid, start), 0) << "a reset forgets the count";
}

}  // namespace
}  // namespace quilby
