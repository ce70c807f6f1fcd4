/*
 * Runs the update-check endpoints of the in-process application against a local HTTPS child server
 * and checks the answers, the stored state and the requests that reach that server. A test writes
 * the manifest with serve(), may seed update.json with store_state(), then asks through status(),
 * which forces a fetch unless told otherwise. Application, client, server and work folder are
 * shared by the suite. The application reads its settings from this process's environment, so
 * SetUp puts the variables and the state file back before a test starts.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "child_process.h"
#include "test_app.h"

namespace quilby::test {
namespace {

namespace fs = std::filesystem;

// A file that does not exist reads as an empty text, so requests() also works before the server
// has logged anything.
std::string slurp(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The stream is a temporary that closes at the end of the statement, so the text is complete on
// disk before the next request can ask for it.
void write_file(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Made at test time: a test CA, a server certificate for 127.0.0.1 signed by
// it, and a second CA that signed nothing of this server.
void make_certificates(const fs::path& dir) {
  const std::string d = dir.string();
  const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
  write_file(dir / "server.ext", "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
  // Order matters: the last command signs the server's request with the CA's key, so both must
  // exist by then. The other CA takes no part in the signing.
  const std::string commands[] = {
      "openssl req -x509" + key + " -keyout " + d + "/ca.key -out " + d + "/ca.pem -days 2 -subj /CN=Quilby-Test-CA",
      "openssl req -x509" + key + " -keyout " + d + "/other.key -out " + d + "/other.pem -days 2 -subj /CN=Other-CA",
      "openssl req" + key + " -keyout " + d + "/server.key -out " + d + "/server.csr -subj /CN=127.0.0.1",
      "openssl x509 -req -in " + d + "/server.csr -CA " + d + "/ca.pem -CAkey " + d + "/ca.key -CAcreateserial -out " +
          d + "/server.pem -days 2 -extfile " + d + "/server.ext",
  };
  for (const std::string& command : commands) ASSERT_EQ(std::system((command + " > /dev/null 2>&1").c_str()), 0) << command;
}

// The real routes of one in-process application, pointed at a real HTTPS
// server on loopback whose files each test writes.
class UpdateCheckApiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    work = make_temp_dir("quilby-update");
    make_certificates(work);
    const fs::path port_file = work / "port";
    // The certificates are made before this start because the child is given their paths; it
    // reports the port it got through the port file.
    server = std::make_unique<ChildProcess>(
        "/usr/bin/python3", std::map<std::string, std::string>{}, work,
        std::vector<std::string>{std::string(QUILBY_MANIFEST_SERVER), (work / "site").string(),
                                 (work / "server.pem").string(), (work / "server.key").string(), port_file.string()});
    fs::create_directories(work / "site");
    // A child that dies also ends the wait, so a failed start shows its stderr in the assertion
    // below instead of looping on.
    while (!fs::exists(port_file) && server->running()) {
    }
    ASSERT_TRUE(fs::exists(port_file)) << server->stderr_text();
    origin = "https://127.0.0.1:" + slurp(port_file);
    app = std::make_unique<TestApp>();
    client = std::make_unique<Client>(app->client());
  }

  // Tear down in order of use: the client talks to the application, the application to the server,
  // and the server works in the folder that goes last.
  static void TearDownTestSuite() {
    client.reset();
    app.reset();
    server.reset();
    fs::remove_all(work);
  }

  // Tests overwrite these variables and leave them so; setting them here keeps one test's CA,
  // address or switch out of the next. Removing update.json means a test starts with no earlier
  // answer.
  void SetUp() override {
    setenv("SSL_CERT_FILE", (work / "ca.pem").c_str(), 1);
    setenv("QUILBY_UPDATE_URL", (origin + "/quilby/updates/v1.json").c_str(), 1);
    unsetenv("QUILBY_UPDATE_CHECK");
    fs::remove(app->data_dir() / "update.json");
  }

  // The path under site mirrors the path in QUILBY_UPDATE_URL, so the text written here is what
  // the next fetch of the usual address receives.
  static void serve(const std::string& text) { write_file(work / "site" / "quilby/updates/v1.json", text); }
  static void store_state(const Json& state) { write_file(app->data_dir() / "update.json", state.dump(2)); }
  static Json stored_state() { return Json::parse(slurp(app->data_dir() / "update.json")); }
  static std::string requests() { return slurp(work / "site" / "requests.log"); }

  // An empty query leaves out force, which lets the application answer from its stored state; the
  // last test depends on that.
  static Json status(const std::string& query = "?force=1") {
    const Reply reply = client->get("/api/update-check" + query);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json();
  }

  static inline fs::path work;
  static inline std::string origin;
  static inline std::unique_ptr<ChildProcess> server;
  static inline std::unique_ptr<TestApp> app;
  static inline std::unique_ptr<Client> client;
};

// 1.8.5 is newer than the running 1.8.2, so a failed check that keeps this answer still reports an
// available update.
const Json kEarlier = {{"latest", "1.8.5"}, {"released", "2026-11-01"}, {"notes_url", "https://example.org/notes"},
                       {"download_url", "https://example.org/get"}, {"last_check", "2026-11-02T10:00:00Z"},
                       {"last_error", nullptr}};

TEST_F(UpdateCheckApiTest, EachReplyGivesItsVerdictAndKeepsTheEarlierAnswerOnFailure) {
  struct Case {
    std::string what, manifest, url_path;
    Json last_error, latest;
    bool available;
  };
  // Valid JSON naming 1.9.0, but the 70,000 filler characters alone exceed 65,536. Without the
  // size limit the case would answer 1.9.0 instead of keeping 1.8.5.
  const std::string padded = R"({"latest": "1.9.0", "pad": ")" + std::string(70000, 'x') + R"("})";
  // An empty url_path means the usual address. In the first row the spaces around 1.9.0 must be
  // gone from the answer; in the failing rows latest stays at the 1.8.5 of kEarlier. The 1.8.2 row
  // has to follow the application's own version.
  const Case cases[] = {
      {"a newer release", R"({"latest": " 1.9.0 ", "released": "2026-12-01"})", "", nullptr, "1.9.0", true},
      {"the same release", R"({"latest": "1.8.2"})", "", nullptr, "1.8.2", false},
      {"another major version", R"({"latest": "2.0.0"})", "", "not_for_this_version", "1.8.5", true},
      {"malformed JSON", R"({"latest": "1.9.0")", "", "unreadable", "1.8.5", true},
      {"a captive portal's page", "<html><body>Sign in</body></html>", "", "unreadable", "1.8.5", true},
      {"no version in it", R"({"released": "2026-12-01"})", "", "unreadable", "1.8.5", true},
      {"a body over 65,536 bytes", padded, "", "unreadable", "1.8.5", true},
      {"a 404", "", "/quilby/updates/missing.json", "unreachable", "1.8.5", true},
      {"a move within HTTPS, followed", "", "/quilby/moved", nullptr, "1.9.2", true},
  };
  write_file(work / "site" / "quilby/moved/index.html", R"({"latest": "1.9.2"})");  // the server moves /quilby/moved to it
  for (const Case& c : cases) {
    // Seeded again for each case, since a successful one replaces the stored answer that a failing
    // one is expected to keep.
    store_state(kEarlier);
    serve(c.manifest);
    if (!c.url_path.empty()) setenv("QUILBY_UPDATE_URL", (origin + c.url_path).c_str(), 1);
    const Json answer = status();
    EXPECT_EQ(answer["last_error"], c.last_error) << c.what << ": " << answer.dump(2);
    EXPECT_EQ(answer["latest"], c.latest) << c.what;
    EXPECT_EQ(answer["update_available"], c.available) << c.what;
    EXPECT_NE(answer["last_check"], kEarlier["last_check"]) << c.what << ": every attempt is recorded";
    // SetUp runs per test, not per case, so the address is put back here for the next round of the
    // loop.
    setenv("QUILBY_UPDATE_URL", (origin + "/quilby/updates/v1.json").c_str(), 1);
  }
  EXPECT_NE(requests().find("/quilby/updates/v1.json Quilby/1.8.2 application/json"), std::string::npos) << requests();
}

TEST_F(UpdateCheckApiTest, AServerThatCannotBeTrustedOrNeverAnswersIsUnreachable) {
  struct Case {
    std::string what, ca, path;
  };
  // A good manifest with a newer version: if the wrong certificate were accepted, latest would
  // become 1.9.0.
  serve(R"({"latest": "1.9.0"})");
  for (const Case& c : {Case{"a certificate from another CA", "other.pem", "/quilby/updates/v1.json"},
                        Case{"a server that never answers", "ca.pem", "/hang"}}) {
    store_state(kEarlier);
    // The second case sets the right CA again, so there the silence of the server is the sole
    // cause of the failure.
    setenv("SSL_CERT_FILE", (work / c.ca).c_str(), 1);
    setenv("QUILBY_UPDATE_URL", (origin + c.path).c_str(), 1);
    const Json answer = status();
    EXPECT_EQ(answer["last_error"], "unreachable") << c.what << ": " << answer.dump(2);
    EXPECT_EQ(answer["latest"], "1.8.5") << c.what;
  }
}

TEST_F(UpdateCheckApiTest, PlainHttpAwayFromThisComputerIsNeverRequested) {
  setenv("QUILBY_UPDATE_URL", "http://example.com/quilby/updates/v1.json", 1);
  const std::string before = requests();
  const Json answer = status();
  // The refused address gives "unreadable", while the failed connections above give "unreachable";
  // the answer still shows which address was configured.
  EXPECT_EQ(answer["last_error"], "unreadable");
  EXPECT_EQ(answer["manifest_url"], "http://example.com/quilby/updates/v1.json");
  EXPECT_EQ(requests(), before);
}

TEST_F(UpdateCheckApiTest, SkippingHidesOnlyThatVersionAndTheSwitchClearsTheAnswer) {
  // Both a general and a Linux address are offered, and the Linux one must win.
  serve(R"({"latest": "1.9.0", "download_url": "https://example.org/all", "linux": {"url": "https://example.org/linux"}})");
  Json answer = status();
  EXPECT_EQ(answer["update_available"], true);
  EXPECT_EQ(answer["download_url"], "https://example.org/linux");
  EXPECT_EQ(answer["current"], "1.8.2");

  const Reply skipped = client->post("/api/update-check/skip", {{"version", " 1.9.0 "}});
  ASSERT_EQ(skipped.status, 200);
  EXPECT_EQ(skipped.json()["update_available"], false);
  EXPECT_EQ(stored_state()["skipped"], "1.9.0");
  serve(R"({"latest": "1.9.1"})");
  EXPECT_EQ(status()["update_available"], true) << "a release newer than the skipped one shows again";

  const Reply off = client->post("/api/update-check/settings", {{"enabled", false}});
  ASSERT_EQ(off.status, 200);
  EXPECT_EQ(off.json()["enabled"], false);
  EXPECT_TRUE(off.json()["latest"].is_null());
  EXPECT_EQ(off.json()["update_available"], false);
  EXPECT_FALSE(stored_state().contains("latest"));
  // status() forces a check, so an unchanged log shows that the switch outranks force.
  const std::string before = requests();
  EXPECT_EQ(status()["enabled"], false);
  EXPECT_EQ(requests(), before) << "switched off, nothing is fetched";
  // Switched on again first, so that the false after the next step can come from the environment
  // variable alone.
  EXPECT_EQ(client->post("/api/update-check/settings", {{"enabled", true}}).json()["enabled"], true);

  setenv("QUILBY_UPDATE_CHECK", "Off", 1);
  EXPECT_EQ(status()["enabled"], false);
  EXPECT_EQ(requests(), before);

  struct Refusal {
    std::string path;
    Json body;
    std::string error;
  };
  // The text "yes" is no boolean, and a version of blanks counts as missing. The environment
  // switch is still off here, and bad bodies are refused all the same.
  for (const Refusal& r : {Refusal{"/api/update-check/settings", Json::object(), "Send {'enabled': true|false}."},
                           Refusal{"/api/update-check/settings", {{"enabled", "yes"}}, "Send {'enabled': true|false}."},
                           Refusal{"/api/update-check/skip", {{"version", "  "}}, "Send {'version': '1.6.3'}."},
                           Refusal{"/api/update-check/skip", Json::object(), "Send {'version': '1.6.3'}."}}) {
    const Reply reply = client->post(r.path, r.body);
    EXPECT_EQ(reply.status, 400) << r.path << " " << r.body.dump();
    EXPECT_EQ(reply.json()["error"], r.error) << r.path << " " << r.body.dump();
  }
}

TEST_F(UpdateCheckApiTest, AStaleStateIsAnsweredAtOnceAndRefreshedBehind) {
  serve(R"({"latest": "1.9.3"})");
  Json stale = kEarlier;
  stale["last_check"] = "2020-01-01T00:00:00Z";
  store_state(stale);
  const Json first = status("");
  EXPECT_EQ(first["latest"], "1.8.5") << "the cached answer, without waiting for the fetch";
  Json later = first;
  // The bound turns a refresh that does not arrive into a failed check below rather than an
  // endless loop.
  for (int i = 0; i < 100000 && later["latest"] == "1.8.5"; ++i) later = status("");
  EXPECT_EQ(later["latest"], "1.9.3") << later.dump(2);

  // A fresh answer is kept: no request is made for it.
  const std::string before = requests();
  EXPECT_EQ(status("")["latest"], "1.9.3");
  EXPECT_EQ(requests(), before);

  // The stored answer is still fresh, so no fetch is due and the built-in address is merely
  // reported.
  unsetenv("QUILBY_UPDATE_URL");
  EXPECT_EQ(client->get("/api/update-check?force=0").json()["manifest_url"], "https://quilby.app/quilby/updates/v1.json");
}

}  // namespace
}  // namespace quilby::test
