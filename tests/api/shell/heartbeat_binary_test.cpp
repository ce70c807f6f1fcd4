// The heartbeat on the real binary: a closing notice with or without a
// following ping, the Quit button with and without books to save.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "child_process.h"
#include "test_app.h"
#include "vault/container.h"
#include "vault/health_check.h"
#include "vault/key_derivation.h"

namespace quilby::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* PASSWORD = "correct horse battery";

// Owns a temporary folder, a port and the child process serving on it. Once the constructor
// returns, the program is answering requests.
class RunningQuilby {
 public:
  // The config file is written before the launch so that the child finds its port. A start that
  // fails throws, since a constructor cannot use ASSERT, and the message carries the child's
  // standard error.
  explicit RunningQuilby(const std::string& name) : dir_(make_temp_dir(name)), port_(free_port()) {
    fs::create_directories(dir_ / "data");
    std::ofstream(dir_ / "data" / "config.txt") << "port=" << port_ << "\n";
    child_ = std::make_unique<ChildProcess>(
        quilby_binary(),
        std::map<std::string, std::string>{{"QUILBY_DATA_DIR", (dir_ / "data").string()},
                                           {"QUILBY_APP_WINDOW", "0"},
                                           {"XDG_CONFIG_HOME", (dir_ / "config").string()},
                                           {"PATH", "/nonexistent"},  // no browser is opened
                                           {"DISPLAY", ""}},
        dir_);
    if (!wait_until_serving(port_, 30)) throw std::runtime_error("quilby did not start: " + child_->stderr_text());
  }
  ~RunningQuilby() {
    // The child goes first, so that it is not left working in a folder that is being deleted.
    child_.reset();
    fs::remove_all(dir_);
  }
  Client client() const { return Client(port_); }
  ChildProcess& process() { return *child_; }
  fs::path data() const { return dir_ / "data"; }

  // An ASSERT here leaves only this helper. The second request shows that the new company is
  // really open, not just that the form was accepted.
  void create_company(Client& c) {
    Reply r = c.post_form("/create", {{"name", "Heartbeat Rentals"}, {"password", PASSWORD}, {"confirm", PASSWORD}});
    ASSERT_EQ(r.status, 302) << r.body;
    ASSERT_EQ(c.get("/api/company/info").status, 200);
  }
  // extension() sees only the last suffix, so "x.db.enc" matches and "x.db.enc.backups" does not.
  // With no match the path is empty, which expect_complete_books reports as a failure.
  fs::path enc_file() const {
    for (const auto& entry : fs::directory_iterator(data())) {
      if (entry.path().extension() == ".enc") return entry.path();
    }
    return {};
  }

 private:
  fs::path dir_;
  int port_;
  std::unique_ptr<ChildProcess> child_;
};

// The encrypted file opens with the password and holds healthy books.
void expect_complete_books(const fs::path& enc) {
  // Each step needs the result of the one before it, hence ASSERT up to the last check.
  ASSERT_FALSE(enc.empty());
  std::ifstream in(enc, std::ios::binary);
  Bytes blob((std::istreambuf_iterator<char>(in)), {});
  // stem() drops just the last suffix, so for "x.db.enc" the salt is looked up under "x.db" in the
  // same folder.
  auto salt = read_salt_from_enc(enc.parent_path() / enc.stem());
  ASSERT_TRUE(salt);
  // The key is matched against the file's own bytes, and is empty when the password does not open
  // them.
  KeyMatch match = derive_key_any(PASSWORD, *salt, blob);
  ASSERT_TRUE(match.key);
  auto image = decrypt_bytes(blob, *match.key);
  ASSERT_TRUE(image);
  // The check runs on the decrypted image in memory, so no plaintext file is written by the test.
  EXPECT_EQ(sqlite_integrity_bytes(*image), "ok");
}

TEST(HeartbeatBinary, AClosingNoticeFollowedByAPingKeepsServing) {
  RunningQuilby q("quilby-hb-ping");
  Client c = q.client();
  EXPECT_EQ(c.post("/api/closing").status, 204);
  EXPECT_EQ(c.get("/api/ping").status, 204);
  // Past the closing grace and a watchdog pass: the ping must have called the shutdown off.
  EXPECT_FALSE(q.process().wait_for_exit(5).has_value()) << "the process ended after a ping";
}

TEST(HeartbeatBinary, AClosingNoticeAloneLocksTheBooksAndEndsAfterThreeSeconds) {
  RunningQuilby q("quilby-hb-close");
  Client c = q.client();
  q.create_company(c);
  // No page has pinged since the start, so the silence is already longer
  // than the notice's age: the notice alone decides when the process ends.
  auto sent = Clock::now();
  ASSERT_EQ(c.post("/api/closing").status, 204);
  auto code = q.process().wait_for_exit(15);
  double waited = std::chrono::duration<double>(Clock::now() - sent).count();
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
  EXPECT_GT(waited, 3.0);
  EXPECT_LT(waited, 8.0);
  expect_complete_books(q.enc_file());
  for (const auto& entry : fs::directory_iterator(q.data())) {
    EXPECT_NE(entry.path().extension(), ".db") << "plaintext left behind: " << entry.path();
  }
}

TEST(HeartbeatBinary, QuitWithoutACompanyEndsAboutHalfASecondLater) {
  RunningQuilby q("quilby-hb-quit");
  Client c = q.client();
  auto sent = Clock::now();
  Reply r = c.post("/api/shutdown");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.json(), Json({{"shutdown", true}}));
  auto code = q.process().wait_for_exit(10);
  double waited = std::chrono::duration<double>(Clock::now() - sent).count();
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
  // The lower bound sits a little under half a second to allow for timing. The upper one stays
  // below the three seconds of a closing notice, so the two ways of ending cannot be confused.
  EXPECT_GE(waited, 0.35);
  EXPECT_LT(waited, 3.0);
}

TEST(HeartbeatBinary, QuitThatCannotSaveAnswers500AndKeepsServing) {
  RunningQuilby q("quilby-hb-nosave");
  Client c = q.client();
  q.create_company(c);
  // The snapshot cannot replace a folder that stands where the file belongs.
  fs::path enc = q.enc_file();
  fs::remove(enc);
  // The folder gets a child so that it is not empty and cannot be cleared away by a plain remove.
  fs::create_directories(enc / "blocker");
  Reply r = c.post("/api/shutdown");
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(r.json()["error"],
            "Quit aborted: the encrypted database could not be saved (disk full or permissions?). Your data is "
            "still open in memory — fix the problem and try again.");
  // No exit code means the process is still running after the failed Quit.
  EXPECT_FALSE(q.process().wait_for_exit(2).has_value());
  EXPECT_EQ(c.get("/api/company/info").status, 200) << "the company must stay usable";
  // Once the way is clear the Quit goes through and the books are whole.
  fs::remove_all(enc);
  EXPECT_EQ(c.post("/api/shutdown").status, 200);
  ASSERT_TRUE(q.process().wait_for_exit(10).has_value());
  // The encrypted file was deleted above, so what is read here was written anew from the books
  // still open in memory.
  expect_complete_books(enc);
}

}  // namespace
}  // namespace quilby::test
