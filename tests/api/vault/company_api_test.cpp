#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "company_app.h"
#include "shell/db_lock.h"
#include "storage_faults.h"
#include "vault/active_company.h"
#include "vault/container.h"
#include "vault/durable_file.h"
#include "vault/get_db.h"
#include "vault/key_derivation.h"
#include "vault/lock.h"
#include "vault/persist.h"
#include "vault/registry.h"
#include "vault/session_binding.h"
#include "vault/unlock.h"
#include "vault/unlock_throttle.h"
#include "vault/working_db.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;
using test::Client;
using test::CompanyApp;
using test::Reply;

// Must equal the default password of CompanyApp::create, since tests create a company without
// naming a password and later unlock it with this one.
constexpr const char* PASSWORD = "correct horse";

std::string describe(const Reply& reply) {
  return "status " + std::to_string(reply.status) + ", location '" + reply.location + "', body: " + reply.body;
}

// The error paragraph of a re-shown form.
bool shows_error(const Reply& reply, const std::string& message) {
  // The page holds the message HTML-escaped, so it is escaped here before the search: named "ACME
  // & SONS" is looked for as named &quot;ACME &amp; SONS&quot;. A refused form is answered 200 and
  // not with an error status, so a redirect never counts as showing the error.
  std::string escaped;
  for (char c : message) escaped += c == '"' ? std::string("&quot;") : c == '&' ? std::string("&amp;") : std::string(1, c);
  return reply.status == 200 && reply.body.find(escaped) != std::string::npos;
}

// GoogleTest builds a new fixture for each test and destroys it before the next, so every test
// starts with its own server and empty data directory, and two apps never run together.
class CompanyApiTest : public ::testing::Test {
 protected:
  CompanyApp app_;
};

TEST_F(CompanyApiTest, FreshDataDirectoryListsTheDefaultCompanyAndSettingItsPasswordWritesNoRegistry) {
  Client browser = app_.client();
  const Reply picker = browser.get("/select");
  ASSERT_EQ(picker.status, 200) << describe(picker);
  EXPECT_NE(picker.body.find("href=\"/unlock/default\""), std::string::npos) << picker.body;
  EXPECT_NE(picker.body.find("data-state=\"empty\""), std::string::npos) << picker.body;
  // No sample-company button while this build has no sample company to make.
  EXPECT_EQ(picker.body.find("/sample-company"), std::string::npos) << picker.body;

  const Reply page = browser.get("/unlock/default");
  EXPECT_NE(page.body.find("name=\"confirm\""), std::string::npos) << "setup mode asks for a confirmation";
  EXPECT_NE(page.body.find("autofocus"), std::string::npos);

  const Reply opened = browser.post_form("/unlock/default", {{"password", PASSWORD}, {"confirm", PASSWORD}});
  ASSERT_EQ(opened.status, 302) << describe(opened);
  EXPECT_EQ(opened.location, "/");
  // Setting the first password must leave the sealed file alone on disk: no plain database beside
  // it, and no registry, because the default company is listed without one.
  EXPECT_TRUE(fs::exists(app_.data_dir() / "accounting.db.enc"));
  EXPECT_FALSE(fs::exists(app_.data_dir() / "accounting.db"));
  EXPECT_FALSE(fs::exists(app_.data_dir() / "companies.json"));

  const Reply companies = browser.get("/api/companies");
  ASSERT_EQ(companies.status, 200) << describe(companies);
  EXPECT_EQ(companies.json().dump(), Json::array({{{"id", "default"}, {"name", "Quilby"}, {"db", "accounting.db"},
                                                   {"properties", Json::array()}, {"active", true}}})
                                         .dump());
  // With a container on disk the same page no longer asks for a confirmation, as there is now a
  // password to check against.
  EXPECT_EQ(browser.get("/unlock/default").body.find("name=\"confirm\""), std::string::npos)
      << "an encrypted company asks for its password only";
}

TEST_F(CompanyApiTest, UnencryptedCompanyOfAnOlderBuildIsEncryptedAtItsFirstUnlock) {
  {
    // The inner scope closes this connection before the server is asked about the file, so the
    // unlock finds a finished database that nobody holds open.
    SQLite::Database old((app_.data_dir() / "accounting.db").string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    old.exec("CREATE TABLE probe_rows (id INTEGER PRIMARY KEY AUTOINCREMENT, text TEXT NOT NULL)");
    old.exec("INSERT INTO probe_rows (text) VALUES ('from the old build')");
  }
  Client browser = app_.client();
  EXPECT_NE(browser.get("/select").body.find("data-state=\"plaintext\""), std::string::npos);
  const Reply opened = browser.post_form("/unlock/default", {{"password", PASSWORD}, {"confirm", PASSWORD}});
  ASSERT_EQ(opened.status, 302) << describe(opened);
  // The rows must come through the encryption, and the plain file must be gone under its own name
  // but kept as the .pre-encryption.bak copy.
  EXPECT_EQ(test::probe_rows(), std::vector<std::string>{"from the old build"});
  EXPECT_FALSE(fs::exists(app_.data_dir() / "accounting.db"));
  EXPECT_TRUE(fs::exists(app_.data_dir() / "accounting.db.pre-encryption.bak"));
  EXPECT_TRUE(fs::exists(app_.data_dir() / "accounting.db.enc"));
}

TEST_F(CompanyApiTest, LegacyKeyOpensAndIsUpgradedOnDisk) {
  const fs::path db = app_.data_dir() / "accounting.db";
  const Salt salt = new_salt();
  // Seals an empty image under a key derived with the legacy parameters, which gives a container
  // that the right password opens only by way of the older derivation.
  write_enc(db, encrypt_bytes(Bytes{}, derive_key(PASSWORD, salt, SCRYPT_LEGACY), salt));
  Client browser = app_.client();
  const Reply opened = browser.post_form("/unlock/default", {{"password", PASSWORD}});
  ASSERT_EQ(opened.status, 302) << describe(opened);
  // Reads the container back after the unlock and asks which derivation fits it. The salt passed
  // is the one made above, not one read from the new file; is_current then shows that the file was
  // sealed again under the current parameters.
  std::ifstream in(enc_path(db), std::ios::binary);
  const Bytes blob(std::istreambuf_iterator<char>(in), {});
  const KeyMatch match = derive_key_any(PASSWORD, salt, blob);
  ASSERT_TRUE(match.key);
  EXPECT_TRUE(match.is_current);
}

TEST_F(CompanyApiTest, CompanyOpenInAnotherRunningCopyIsRefused) {
  Client browser = app_.client();
  ASSERT_EQ(app_.create(browser, "Shared").status, 302);
  ASSERT_EQ(browser.post("/lock").status, 302);
  // The company was locked first, so this server no longer holds the database; the lock file
  // written by hand, with the present time in it, then stands for another running copy.
  std::ofstream(app_.data_dir() / "shared.db.lock") << "1 " << std::time(nullptr);
  const Reply refused = browser.post_form("/unlock/shared", {{"password", PASSWORD}});
  EXPECT_TRUE(shows_error(refused, "This database is already open in another window.")) << describe(refused);
  EXPECT_FALSE(company_unlocked());
  // The refused company remains the active one although nothing is unlocked: being active and
  // being open are separate states.
  EXPECT_EQ(get_active_id(), "shared");
}

TEST_F(CompanyApiTest, PageFormsRefuseBadInputWithTheirSentences) {
  Client browser = app_.client();
  ASSERT_EQ(app_.create(browser, "Acme & Sons").status, 302);
  struct Case {
    std::string name, password, confirm, error;
  };
  const Case cases[] = {
      {"   ", PASSWORD, PASSWORD, "Please enter a database name."},
      {std::string(101, 'n'), PASSWORD, PASSWORD, "That name is too long (limit 100 characters)."},
      {std::string("Null\0Byte", 9), PASSWORD, PASSWORD, "A company name cannot contain control characters."},
      {"Bell\a", PASSWORD, PASSWORD, "A company name cannot contain control characters."},
      {" ACME & SONS ", PASSWORD, PASSWORD, "Another database is already named \"ACME & SONS\"."},
      {"Beta", "short", "short", "Password must be at least 8 characters."},
      {"Beta", PASSWORD, "something else", "Passwords do not match."},
  };
  for (const Case& c : cases) {
    const Reply reply = browser.post_form("/create", {{"name", c.name}, {"password", c.password}, {"confirm", c.confirm}});
    EXPECT_TRUE(shows_error(reply, c.error)) << c.error << "\n" << describe(reply);
  }
  EXPECT_EQ(load_companies().size(), 2u) << load_companies().dump(2);
  EXPECT_EQ(browser.get("/api/companies").status, 200) << "a refused creation leaves the open company open";

  const Reply unknown = browser.get("/unlock/nobody");
  EXPECT_EQ(unknown.status, 302);
  EXPECT_EQ(unknown.location, "/select");
}

TEST_F(CompanyApiTest, WrongPasswordsAreThrottledAndTheRightOneClearsTheCount) {
  Client browser = app_.client();
  ASSERT_EQ(app_.create(browser, "Guarded").status, 302);
  ASSERT_EQ(browser.post("/lock").status, 302);
  for (int attempt = 1; attempt <= 5; ++attempt) {
    const Reply reply = browser.post_form("/unlock/guarded", {{"password", "wrong password"}});
    EXPECT_TRUE(shows_error(reply, "Incorrect password.")) << "attempt " << attempt << "\n" << describe(reply);
  }
  const Reply throttled = browser.post_form("/unlock/guarded", {{"password", PASSWORD}});
  const bool waits = shows_error(throttled, "Too many attempts. Wait 5s and try again.") ||
                     shows_error(throttled, "Too many attempts. Wait 4s and try again.");
  EXPECT_TRUE(waits) << describe(throttled);
  EXPECT_FALSE(company_unlocked()) << "the password was not tried";

  // The lock-out's seconds pass on the throttle's clock, not the test's.
  static std::atomic<int> waited{0};
  waited = throttle_check("guarded");
  set_throttle_clock([] { return ThrottleClock::now() + std::chrono::seconds(waited.load()); });
  const Reply opened = browser.post_form("/unlock/guarded", {{"password", PASSWORD}});
  set_throttle_clock(nullptr);
  ASSERT_EQ(opened.status, 302) << describe(opened);
  EXPECT_EQ(throttle_check("guarded"), 0);
}

TEST_F(CompanyApiTest, GuessesSentSideBySideAreCountedBeforeAnyKeyIsDerived) {
  Client browser = app_.client();
  ASSERT_EQ(app_.create(browser, "Besieged").status, 302);
  ASSERT_EQ(browser.post("/lock").status, 302);
  // More guessers than the limit allows. With the limit of five seen in the test above, 5 are
  // tried and 7 turned away. If a guess were counted only after its slow key derivation, more of
  // them could slip in before the count reached the limit.
  constexpr int GUESSERS = 12;
  std::atomic<int> tried{0};
  std::atomic<int> turned_away{0};
  std::vector<std::thread> guessers;
  for (int g = 0; g < GUESSERS; ++g) {
    guessers.emplace_back([&] {
      // Each thread has a client of its own, because a Client changes its stored cookie while it
      // handles a reply.
      Client guesser = app_.client();
      const Reply reply = guesser.post_form("/unlock/besieged", {{"password", "wrong password"}});
      if (shows_error(reply, "Incorrect password.")) ++tried;
      // Only the start of the sentence is matched, since the number of seconds depends on when the
      // guess arrives.
      if (reply.body.find("Too many attempts. Wait ") != std::string::npos) ++turned_away;
    });
  }
  for (auto& g : guessers) g.join();
  EXPECT_EQ(tried.load(), UNLOCK_LOCK_AFTER) << "guesses tried before the lock-out";
  EXPECT_EQ(turned_away.load(), GUESSERS - UNLOCK_LOCK_AFTER);
  // No successful unlock follows that would clear the count, so it is cleared by name here.
  throttle_reset("besieged");
}

TEST_F(CompanyApiTest, ANameThatIsNotUtf8IsRefusedBeforeTheOpenCompanyIsLocked) {
  Client browser = app_.client();
  ASSERT_EQ(app_.create(browser, "Open Books").status, 302);
  const std::size_t companies = load_companies().size();
  // The bytes FF and FE never occur in UTF-8. The plus signs decode to spaces, so both password
  // fields hold "correct horse" and the name alone is at fault.
  const Reply reply = browser.post_raw("/create", "name=%FF%FEbad&password=correct+horse&confirm=correct+horse",
                                       "application/x-www-form-urlencoded");
  EXPECT_TRUE(shows_error(reply, NAME_NOT_TEXT_MESSAGE)) << describe(reply);
  EXPECT_EQ(load_companies().size(), companies) << load_companies().dump(2);
  EXPECT_EQ(browser.get("/api/companies").status, 200) << "the open company stays open";
}

TEST_F(CompanyApiTest, SwitchAnswersWhereToGoAndChangesNothing) {
  Client browser = app_.client();
  ASSERT_EQ(app_.create(browser, "Alpha").status, 302);
  struct Case {
    std::string body;
    int status;
    Json answer;
  };
  // A known company gets 409 with the page to go to, even when it is the one already open. An
  // unknown id, an id that is a number and a missing id share one answer; only a body that does
  // not parse gets another.
  const Case cases[] = {
      {R"({"id":"alpha"})", 409, {{"redirect", "/unlock/alpha"}}},
      {R"({"id":"nobody"})", 400, {{"error", "Unknown database"}}},
      {R"({"id":7})", 400, {{"error", "Unknown database"}}},
      {R"({})", 400, {{"error", "Unknown database"}}},
      {R"(not json)", 400, {{"error", "Invalid JSON body."}}},
  };
  for (const Case& c : cases) {
    const Reply reply = browser.post_raw("/api/switch-company", c.body, "application/json");
    EXPECT_EQ(reply.status, c.status) << c.body << "\n" << describe(reply);
    EXPECT_EQ(reply.json().dump(), c.answer.dump()) << c.body;
  }
  // Adding a company over JSON is answered the same way, with a pointer to the create page, and
  // the name sent is not acted on.
  const Reply add = browser.post("/api/companies", {{"name", "X"}});
  EXPECT_EQ(add.status, 409);
  EXPECT_EQ(add.json().dump(), Json({{"redirect", "/create"}}).dump());
  EXPECT_TRUE(company_unlocked());
  EXPECT_EQ(browser.get("/api/probe/rows").status, 200) << "the open company stays open";
}

TEST_F(CompanyApiTest, CompanyInfoAddsTheProfileDefaults) {
  Client browser = app_.client();
  ASSERT_EQ(app_.create(browser, "Info Co").status, 302);
  const Reply info = browser.get("/api/company/info");
  ASSERT_EQ(info.status, 200) << describe(info);
  const Json body = info.json();
  EXPECT_EQ(body.value("id", ""), "info_co") << body.dump();
  EXPECT_EQ(body.value("db", ""), "info_co.db");
  EXPECT_EQ(body.value("date_format", ""), "YYYY-MM-DD");
  // The fallbacks given to value() differ from what is expected ("?" against "", true against
  // false), so a field left out of the answer fails the check instead of passing by chance.
  EXPECT_EQ(body.value("country", "?"), "");
  EXPECT_EQ(body.value("segment_required", true), false);
}

TEST_F(CompanyApiTest, FailedWriteAfterItsInsertIsRolledBack) {
  Client browser = app_.client();
  ASSERT_EQ(app_.create(browser, "Rollback").status, 302);
  ASSERT_EQ(browser.post("/api/probe/rows", {{"text", "kept"}}).status, 200);

  // The probe handler throws after its get_db call has returned, so the rollback has to undo an
  // insert whose own database step had already succeeded.
  const Reply refused = browser.post("/api/probe/rows", {{"text", "refused"}, {"then_refuse", true}});
  EXPECT_EQ(refused.status, 400) << describe(refused);
  EXPECT_EQ(refused.json().value("error", ""), "Refused after writing.");
  EXPECT_EQ(test::probe_rows(), std::vector<std::string>{"kept"});
}

TEST_F(CompanyApiTest, SnapshotFailureAnswers500RollsBackAndKeepsTheOldFile) {
  Client browser = app_.client();
  ASSERT_EQ(app_.create(browser, "Full Disk").status, 302);
  ASSERT_EQ(browser.post("/api/probe/rows", {{"text", "before"}}).status, 200);
  const fs::path enc = app_.data_dir() / "full_disk.db.enc";
  const auto old_size = fs::file_size(enc);
  Reply failed;
  {
    // The limit leaves 1,024 bytes above the present container while the new text alone is 65,536
    // bytes, so the snapshot cannot be written. The limit ends with the scope, and the writes that
    // follow can be stored again.
    test::FileSizeLimit limit(old_size + 1024);
    failed = browser.post("/api/probe/rows", {{"text", std::string(64 * 1024, 'x')}});
  }
  EXPECT_EQ(failed.status, 500) << describe(failed);
  const std::string message = failed.json().value("error", "");
  // rfind with position 0 tests whether the message starts with the fixed sentence; the cause is
  // appended after it.
  EXPECT_EQ(message.rfind(ROLLED_BACK_MESSAGE, 0), 0u) << message;
  EXPECT_NE(message.find("(system_error: "), std::string::npos) << message;
  EXPECT_EQ(test::probe_rows(), std::vector<std::string>{"before"});
  EXPECT_EQ(fs::file_size(enc), old_size);

  ASSERT_EQ(browser.post("/api/probe/rows", {{"text", "after"}}).status, 200) << "the company stays usable";
  // Locking and unlocking makes the rows come from the container, which shows that "after" reached
  // the disk and the refused row did not.
  ASSERT_TRUE(lock_all());
  ASSERT_EQ(browser.post_form("/unlock/full_disk", {{"password", PASSWORD}}).status, 302);
  EXPECT_EQ(test::probe_rows(), (std::vector<std::string>{"before", "after"}));
}

// The preimage must be the state just before the request, even when the
// books changed since their last snapshot without a writing request.
TEST_F(CompanyApiTest, SnapshotFailureRollsBackToTheStateJustBeforeTheRequest) {
  Client browser = app_.client();
  ASSERT_EQ(app_.create(browser, "Between").status, 302);
  ASSERT_EQ(browser.post("/api/probe/rows", {{"text", "snapshot"}}).status, 200);
  // Called outside any request, so no snapshot follows and the open books run ahead of the
  // container. Rolling back to the container would lose this row.
  get_db([](SQLite::Database& db) { db.exec("INSERT INTO probe_rows (text) VALUES ('since the snapshot')"); });
  const auto old_size = fs::file_size(app_.data_dir() / "between.db.enc");
  Reply failed;
  {
    test::FileSizeLimit limit(old_size + 1024);
    failed = browser.post("/api/probe/rows", {{"text", std::string(64 * 1024, 'x')}});
  }
  ASSERT_EQ(failed.status, 500) << describe(failed);
  EXPECT_EQ(test::probe_rows(), (std::vector<std::string>{"snapshot", "since the snapshot"}));

  // Two more writes show that snapshots work again after the failure; the reopened company must
  // also hold the row that had not been stored when the failure came.
  for (const char* text : {"one", "two"}) ASSERT_EQ(browser.post("/api/probe/rows", {{"text", text}}).status, 200);
  ASSERT_TRUE(lock_all());
  ASSERT_EQ(browser.post_form("/unlock/between", {{"password", PASSWORD}}).status, 302);
  EXPECT_EQ(test::probe_rows(), (std::vector<std::string>{"snapshot", "since the snapshot", "one", "two"}));
}

TEST_F(CompanyApiTest, LockFailureIsReportedAndTheCompanyStaysUsable) {
  Client browser = app_.client();
  ASSERT_EQ(app_.create(browser, "Stuck").status, 302);
  ASSERT_EQ(browser.post("/api/probe/rows", {{"text", "row"}}).status, 200);
  const auto enc_size = fs::file_size(app_.data_dir() / "stuck.db.enc");
  // A change not yet in the snapshot, which the lock must write.
  get_db([](SQLite::Database& db) { db.exec("INSERT INTO probe_rows (text) VALUES ('pending')"); });
  Reply locked;
  {
    // The container less its header and tag is the size of the sealed image. Eight bytes more
    // leave room for a plain copy of that size, such as the emergency file expected below, but not
    // for a container: an image of 12,288 bytes gives a limit of 12,296.
    test::FileSizeLimit limit(enc_size - HEADER_BYTES - TAG_BYTES + 8);
    locked = browser.post("/lock");
  }
  EXPECT_EQ(locked.status, 500) << describe(locked);
  EXPECT_EQ(locked.body,
            "Could not save the encrypted database — the database remains unlocked so no data is lost. Check disk "
            "space/permissions and see the log, then try again.");
  EXPECT_TRUE(fs::exists(app_.data_dir() / "stuck.db.emergency.db"));
  // The session must outlive the failed lock too, since this write goes through the same client.
  EXPECT_EQ(browser.post("/api/probe/rows", {{"text", "still here"}}).status, 200);

  // With the limit gone, the retry stores the books, removes the lock file and ends the session,
  // so the next request is sent to the picker.
  const Reply retried = browser.post("/logout");
  EXPECT_EQ(retried.status, 302) << describe(retried);
  EXPECT_EQ(retried.location, "/select");
  EXPECT_FALSE(company_unlocked());
  EXPECT_FALSE(fs::exists(app_.data_dir() / "stuck.db.lock"));
  EXPECT_EQ(browser.get("/api/probe/rows").location, "/select") << "the session was cleared";
}

TEST_F(CompanyApiTest, EveryWriteAnswered200SurvivesLockAndUnlock) {
  Client opener = app_.client();
  ASSERT_EQ(app_.create(opener, "Busy").status, 302);
  constexpr int CLIENTS = 8;
  constexpr int WRITES = 12;
  std::mutex answered_mutex;
  std::set<std::string> answered;
  std::vector<std::thread> threads;
  for (int c = 0; c < CLIENTS; ++c) {
    threads.emplace_back([&, c] {
      // The copy carries the opener's cookie, yet each thread then works on its own Client and no
      // cookie is changed by two threads.
      Client tab = opener;  // tabs of one browser share its session
      for (int w = 0; w < WRITES; ++w) {
        // Client and write number make every text unique, so a set can count the answers: 8
        // clients with 12 writes each give 96.
        const std::string text = "client " + std::to_string(c) + " write " + std::to_string(w);
        if (tab.post("/api/probe/rows", {{"text", text}}).status == 200) {
          std::lock_guard lock(answered_mutex);
          answered.insert(text);
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(answered.size(), static_cast<std::size_t>(CLIENTS * WRITES));
  ASSERT_EQ(opener.post("/lock").status, 302);
  ASSERT_EQ(opener.post_form("/unlock/busy", {{"password", PASSWORD}}).status, 302);
  const std::vector<std::string> rows = test::probe_rows();
  const std::set<std::string> stored(rows.begin(), rows.end());
  for (const std::string& text : answered) EXPECT_TRUE(stored.count(text)) << text << " was answered 200 but is gone";
  // Equal counts rule out the opposite mistake as well: a row stored twice, or stored though its
  // request was not answered 200.
  EXPECT_EQ(rows.size(), answered.size());
}

// Sixteen writers for a bounded number of writes (and at most a few seconds
// each), then the container on disk itself is read back.
TEST_F(CompanyApiTest, EveryAcknowledgedWriteOfSixteenWritersIsInTheContainer) {
  Client opener = app_.client();
  ASSERT_EQ(app_.create(opener, "Crowded").status, 302);
  constexpr int WRITERS = 16;
  constexpr int MOST_WRITES = 20;
  // One deadline serves all writers and is checked before each write, so a slow machine makes
  // fewer than the possible 320 rows instead of a longer test.
  const auto stop_after = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  std::mutex acknowledged_mutex;
  std::set<std::string> acknowledged;
  std::vector<std::thread> writers;
  for (int w = 0; w < WRITERS; ++w) {
    writers.emplace_back([&, w] {
      Client tab = opener;
      for (int n = 0; n < MOST_WRITES && std::chrono::steady_clock::now() < stop_after; ++n) {
        const std::string text = "writer " + std::to_string(w) + " row " + std::to_string(n);
        // A write that was not acknowledged carries no promise, so it is left out and may or may
        // not be in the container.
        if (tab.post("/api/probe/rows", {{"text", text}}).status != 200) continue;
        std::lock_guard lock(acknowledged_mutex);
        acknowledged.insert(text);
      }
    });
  }
  for (auto& w : writers) w.join();
  // Without this, a run in which every write failed would pass the loop below with nothing to
  // check.
  ASSERT_FALSE(acknowledged.empty());
  // Read while the company is still open: no lock has come between that could have stored late
  // changes, so each row must have been written by the time its request was answered.
  const std::vector<std::string> rows = test::probe_rows_in_container(app_.data_dir() / "crowded.db", PASSWORD);
  const std::set<std::string> stored(rows.begin(), rows.end());
  for (const std::string& text : acknowledged) EXPECT_TRUE(stored.count(text)) << text << " was acknowledged but is not on disk";
}

TEST_F(CompanyApiTest, TabOfAnEarlierUnlockCannotReachTheCompanyOpenedSince) {
  Client first = app_.client();
  ASSERT_EQ(app_.create(first, "Company A").status, 302);
  ASSERT_EQ(first.post("/api/probe/rows", {{"text", "in A"}}).status, 200);
  Client second = app_.client();
  // Creating B closes A, while the first client still holds the cookie of A's unlock.
  ASSERT_EQ(app_.create(second, "Company B").status, 302);

  // A write from the old tab is stopped at the gate.
  const Reply write = first.post("/api/probe/rows", {{"text", "meant for A"}});
  EXPECT_EQ(write.status, 302) << describe(write);
  EXPECT_EQ(write.location, "/select");
  EXPECT_TRUE(test::probe_rows().empty()) << "nothing was written to B";

  // A request already past the gate when the switch happens gets the 409.
  Client third = app_.client();
  ASSERT_EQ(third.post_form("/unlock/company_a", {{"password", PASSWORD}}).status, 302);
  // The flag is static and stays true once set, so it must be cleared before the request that is
  // to raise it.
  CompanyApp::probe_entered = false;
  Reply in_flight;
  {
    // Holding the database lock makes the reader stop inside get_db, after it has passed the
    // session check and raised the flag. That fixes the moment of the switch without sleeping.
    std::unique_lock db_lock(DB_LOCK());
    std::thread reader([&] { in_flight = third.get("/api/probe/after-signal"); });
    while (!CompanyApp::probe_entered) std::this_thread::yield();
    ASSERT_TRUE(lock_all());
    // The switch is done by hand, and its order matters: the active company decides the path from
    // which B's salt is read, and the key must be set before the unlock. The generation changes
    // while the lock is still held, so the waiting reader finds its session outdated when it
    // wakes.
    set_active("company_b");
    set_db_key(derive_key(PASSWORD, *read_salt_from_enc(get_db_path())), *read_salt_from_enc(get_db_path()));
    unlock_active();
    rotate_unlock_gen();
    // Released before the join, because the reader cannot finish while it waits for this lock.
    db_lock.unlock();
    reader.join();
  }
  EXPECT_EQ(in_flight.status, 409) << describe(in_flight);
  EXPECT_EQ(in_flight.json().value("error", ""), STALE_SESSION_MESSAGE);
}

}  // namespace
}  // namespace quilby
