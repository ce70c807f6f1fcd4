/*
 * Checks the backup folder and the operations that depend on it: unlock, restore, password change
 * and reset. Requests go through the client, while the results are read directly from the vault: a
 * one-row marker table tells which data the open database, the encrypted file or a backup holds.
 * The tests share one company and its current password, so they set their own marker first, and a
 * changed password is kept in the fixture. Helpers that use the key or the connection directly
 * hold DB_LOCK. The fault classes and limits are scoped to end before the checks.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "storage_faults.h"
#include "shell/db_lock.h"
#include "open_company_suite.h"
#include "test_app.h"
#include "vault/active_company.h"
#include "vault/attachment_key.h"
#include "vault/backups.h"
#include "vault/container.h"
#include "vault/get_db.h"
#include "vault/health_check.h"
#include "vault/lock.h"
#include "vault/persist.h"
#include "vault/sqlite_image.h"
#include "vault/working_db.h"

namespace quilby::test {
namespace {

namespace fs = std::filesystem;

Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, ByteView data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

fs::path db_path() { return get_db_path(); }
// The folder takes the full name of the encrypted file plus .backups and lies beside it.
fs::path folder() { return fs::path(enc_path(db_path()).string() + ".backups"); }

// No table gives an empty text, which is how a reset company is recognised. Where the table exists
// it has a row, because set_marker deletes and inserts together.
std::string marker_in(SQLite::Database& db) {
  if (!db.tableExists("marker")) return "";
  return db.execAndGet("SELECT text FROM marker").getString();
}

// A row that tells which data the company holds, stored at once.
void set_marker(const std::string& text) {
  get_db([&](SQLite::Database& db) {
    db.exec("CREATE TABLE IF NOT EXISTS marker (text TEXT NOT NULL)");
    db.exec("DELETE FROM marker");
    SQLite::Statement insert(db, "INSERT INTO marker (text) VALUES (?)");
    insert.bind(1, text);
    insert.exec();
  });
  // Stores the change at once, so that the open database and the encrypted file agree and a backup
  // taken next holds this text.
  persist_active();
}

// Reads the open database, not the disk; marker_of_file is the counterpart for what was stored.
std::string marker() { return get_db([](SQLite::Database& db) { return marker_in(db); }); }

// The marker inside a container under the company's key; "?" when the key does not open it.
std::string marker_of_file(const fs::path& path) {
  std::lock_guard lock(DB_LOCK());
  // Uses the key of the open company, so after a password change the older backups give "?".
  const std::optional<Bytes> image = decrypt_bytes(read_file(path), db_key());
  if (!image) return "?";
  SQLite::Database db(":memory:", SQLite::OPEN_READWRITE);
  deserialize_into(db, *image);
  return marker_in(db);
}

// Copies the encrypted file as it is on disk, so changes not yet persisted are missing from the
// copy. The tag ends up in the file name, from which the list derives its label: "unlock" shows as
// "When you opened it".
std::string take_backup(const std::string& tag) {
  std::lock_guard lock(DB_LOCK());
  const std::optional<fs::path> copy = backup_enc(db_path(), tag);
  if (!copy) throw std::runtime_error("backup failed");
  return copy->filename().string();
}

// Throws when there is no encrypted file to read. A new salt is the visible sign that the company
// got a new key.
Salt salt_on_disk() { return read_salt_from_enc(db_path()).value(); }

// What a refused request must leave as it was.
struct Untouched {
  std::string marker;
  Bytes enc;
  Json backups;
};

// One company, shared by the whole suite; its password changes in one test.
class BackupsApiTest : public OpenCompanySuite<BackupsApiTest> {
 protected:
  static void SetUpTestSuite() {
    open_company("Backups Co", password);
    // Kept because the unlock address needs the id, also at a time when the company is locked.
    cid = get_active_id();
  }
  static Json listing() {
    const Reply reply = client->get("/api/backups");
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json();
  }
  static std::vector<std::string> listed_names() {
    std::vector<std::string> names;
    for (const Json& entry : listing()) names.push_back(entry.value("file", ""));
    return names;
  }
  // Success is a redirect with status 302; a wrong password comes back as a page with the message
  // in it.
  static Reply unlock_with(const std::string& word) { return client->post_form("/unlock/" + cid, {{"password", word}}); }

  // Takes the three places a refused request could have touched: the open data, the encrypted file
  // and the list of backups.
  static Untouched snapshot() { return {marker(), read_file(enc_path(db_path())), listing()}; }
  static void expect_untouched(const Untouched& before, const std::string& what) {
    EXPECT_EQ(marker(), before.marker) << what;
    // Compared as bytes, not by marker, so that storing the same data again is noticed too.
    EXPECT_TRUE(read_file(enc_path(db_path())) == before.enc) << what << ": <db>.enc was rewritten";
    EXPECT_EQ(listing(), before.backups) << what;
  }
  static void expect_error(const Reply& reply, int status, const std::string& error, const std::string& what) {
    EXPECT_EQ(reply.status, status) << what << ": " << reply.body;
    EXPECT_EQ(reply.json().value("error", ""), error) << what << ": " << reply.body;
  }

  static inline std::string cid;
  // Replaced when the password-change test succeeds; tests that need the current password read it
  // here instead of repeating the text.
  static inline std::string password = "first password";
};

// Every unlock copies the file first; the folder keeps the newest fifteen,
// listed newest first with their display values.
TEST_F(BackupsApiTest, SixteenUnlocksLeaveTheNewestFifteen) {
  std::vector<std::string> made;
  for (int i = 0; i < 16; ++i) {
    ASSERT_EQ(unlock_with(password).status, 302) << i;
    // The list is newest first, so its front is the copy this unlock has just made.
    made.push_back(listed_names().front());
  }
  const Json list = listing();
  ASSERT_EQ(list.size(), 15u) << list.dump(1);
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Walks the names backwards: with 16 made, entry 0 is made[15] and entry 14 is made[1], which
    // leaves made[0] as the one pruned.
    const std::string name = made[made.size() - 1 - i];
    const std::uintmax_t size = fs::file_size(folder() / name);
    EXPECT_EQ(list[i].value("file", ""), name) << list.dump(1);
    EXPECT_EQ(list[i].value("label", ""), "When you opened it") << list[i];
    EXPECT_EQ(list[i].value("when", ""), backup_meta(name).when) << list[i];
    // Kilobytes with one decimal: 5,000 bytes / 102.4 = 48.8, rounded to 49, shown as 4.9.
    EXPECT_DOUBLE_EQ(list[i].value("size_kb", 0.0), std::round(size / 102.4) / 10.0) << list[i];
  }
  EXPECT_FALSE(fs::exists(folder() / made.front())) << "the first copy is pruned";
}

// The unlock's copy is made while the books open; it is still the file as it
// was before, even when the opening stores newer data at once.
TEST_F(BackupsApiTest, TheUnlockCopyIsTheFileAsItWasWhenTheUnlockStoresNewerData) {
  set_marker("in the encrypted file");
  Bytes newer;
  {
    // Builds the newer image in a separate database, so the open one and its encrypted file keep
    // the old text.
    std::lock_guard lock(DB_LOCK());
    SQLite::Database copy(":memory:", SQLite::OPEN_READWRITE);
    deserialize_into(copy, serialize_conn(mem_conn()));
    copy.exec("UPDATE marker SET text = 'in the working file'");
    newer = serialize_conn(copy);
  }
  // Locked before the working file is written, so that the unlock below is what finds it.
  ASSERT_TRUE(lock_all());
  // A working file left newer than the encrypted copy is taken and stored at unlock.
  write_file(db_path(), newer);
  // Both files may be written within the same tick of the clock; ten seconds make the working file
  // clearly the newer one.
  fs::last_write_time(db_path(), fs::last_write_time(enc_path(db_path())) + std::chrono::seconds(10));

  ASSERT_EQ(unlock_with(password).status, 302);
  EXPECT_EQ(marker(), "in the working file");
  EXPECT_EQ(marker_of_file(enc_path(db_path())), "in the working file");
  const Json newest = listing().front();
  EXPECT_EQ(newest.value("label", ""), "When you opened it") << newest;
  // If the copy were made after the opening had stored the newer data, it would hold the other
  // text.
  EXPECT_EQ(marker_of_file(folder() / newest.value("file", "")), "in the encrypted file");
}

TEST_F(BackupsApiTest, RestoreLoadsTheChosenBackupAfterASafetyCopy) {
  set_marker("before");
  const std::string chosen = take_backup("unlock");
  // Gives the open data a different text, so that the restored state and the safety copy can be
  // told apart.
  set_marker("after");

  // Only the last path component counts, so this names the backup above.
  const Reply reply = client->post("/api/restore", {{"file", "../../" + chosen}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.json(), Json({{"success", true}, {"file", chosen}}));
  EXPECT_EQ(marker(), "before");
  EXPECT_EQ(marker_of_file(enc_path(db_path())), "before") << "the restore is on disk";

  const Json newest = listing().front();
  EXPECT_EQ(newest.value("label", ""), "Before a restore") << newest;
  // The safety copy holds the data the restore replaced, so the restore itself can be undone.
  EXPECT_EQ(marker_of_file(folder() / newest.value("file", "")), "after");

  // Read from the restored database, so the entry must have been written after the backup was
  // loaded; before that it would have gone into the replaced data.
  const auto audit = get_db([](SQLite::Database& db) {
    SQLite::Statement row(db, "SELECT action, entity, entity_id, summary, detail FROM audit_log ORDER BY id DESC LIMIT 1");
    row.executeStep();
    return std::vector<std::string>{row.getColumn(0).getString(), row.getColumn(1).getString(),
                                    row.getColumn(2).getString(), row.getColumn(3).getString(),
                                    row.getColumn(4).getString()};
  });
  EXPECT_EQ(audit, (std::vector<std::string>{"restore", "database", "0", "Restored backup " + chosen,
                                             Json({{"backup", chosen}}).dump()}));
}

// A backup larger than the memory limit is worked on as the plaintext file
// beside `<db>.enc`; the next restore under the limit goes back to memory
// and leaves no plaintext behind.
TEST_F(BackupsApiTest, RestoreMovesBetweenMemoryAndFileMode) {
  set_marker("in a file");
  const std::string first = take_backup("unlock");
  set_marker("in memory");
  const std::string second = take_backup("unlock");

  // With a limit of one byte no database fits in memory. The limit is put back before the
  // assertion, so that a failure does not leave later tests in file mode.
  set_mem_limit_bytes(1);
  const Reply to_file = client->post("/api/restore", {{"file", first}});
  set_mem_limit_bytes(MEM_LIMIT_BYTES);
  ASSERT_EQ(to_file.status, 200) << to_file.body;
  EXPECT_EQ(db_mode(), DbMode::file);
  EXPECT_TRUE(fs::exists(db_path()));
  EXPECT_EQ(marker(), "in a file");
  // Working on a plaintext file does not replace the encrypted one, which must hold the restored
  // data as well.
  EXPECT_EQ(marker_of_file(enc_path(db_path())), "in a file");

  const Reply to_memory = client->post("/api/restore", {{"file", second}});
  ASSERT_EQ(to_memory.status, 200) << to_memory.body;
  EXPECT_EQ(db_mode(), DbMode::memory);
  EXPECT_FALSE(fs::exists(db_path())) << "no plaintext is left";
  EXPECT_EQ(marker(), "in memory");
}

struct RestoreCase {
  std::string what;
  Json body;
  int status;
  std::string error;
};

TEST_F(BackupsApiTest, RestoreRefusesWithNothingChanged) {
  // A container the company's key opens, outside the folder: reaching it would restore it.
  fs::copy_file(enc_path(db_path()), db_path().parent_path() / "x.enc", fs::copy_options::overwrite_existing);
  // A folder with a fitting name: that something exists under the name is not enough.
  fs::create_directories(folder() / "folder.enc");
  {
    std::lock_guard lock(DB_LOCK());
    Key other;
    fill_random(other.writable_bytes());
    // What is sealed here is itself a container, not a database, but that is not reached: the
    // wrong key is reported first.
    write_file(folder() / "20200101-000000-other-key.enc", encrypt_bytes(read_file(db_path().parent_path() / "x.enc"), other, db_salt()));
    // The reverse case: the company's key opens it, but 4,096 letters are no database, so the
    // integrity check has to catch it.
    write_file(folder() / "20200101-000000-damaged.enc",
               encrypt_bytes(Bytes(4096, 'z'), db_key(), db_salt()));
  }
  // Asked from the same function the message quotes, so the test does not depend on the wording of
  // the damage report.
  const std::string damage = sqlite_integrity_bytes(Bytes(4096, 'z'));
  const std::string invalid = "Invalid backup selection.";
  const std::string missing = "That backup no longer exists.";
  // A request without a usable name gets 400, a proper name that is no file in the folder gets
  // 404. From "../x.enc" x.enc remains, which is missing there; from "backups/" nothing remains.
  const std::vector<RestoreCase> cases = {
      {"no file", Json::object(), 400, invalid},
      {"file not text", {{"file", 7}}, 400, invalid},
      {"not a backup name", {{"file", "notes.txt"}}, 400, invalid},
      {"a folder path", {{"file", "backups/"}}, 400, invalid},
      {"dot dot", {{"file", ".."}}, 400, invalid},
      {"parent folder", {{"file", "../x.enc"}}, 404, missing},
      {"parent folder, backslashes", {{"file", "..\\..\\x.enc"}}, 404, missing},
      {"absolute path", {{"file", (db_path().parent_path() / "x.enc").string()}}, 404, missing},
      {"a folder in the backups", {{"file", "folder.enc"}}, 404, missing},
      {"unknown name", {{"file", "20200101-000000-unlock.enc"}}, 404, missing},
      {"another key", {{"file", "20200101-000000-other-key.enc"}}, 400,
       "This backup cannot be opened with the current password (it may predate a password change). Nothing was "
       "changed."},
      {"damaged image", {{"file", "20200101-000000-damaged.enc"}}, 400,
       "That backup failed its integrity check (" + damage + "). Nothing was changed."},
  };
  // Set after x.enc was copied, so loading that file would bring an earlier text back and show in
  // the snapshot.
  set_marker("current");
  const Untouched before = snapshot();
  for (const RestoreCase& c : cases) {
    expect_error(client->post("/api/restore", c.body), c.status, c.error, c.what);
    expect_untouched(before, c.what);
  }
  fs::remove(folder() / "20200101-000000-other-key.enc");
  fs::remove(folder() / "20200101-000000-damaged.enc");
}

// A backup whose container is larger than the current one, which the
// file-size limit below stops from being stored.
std::string larger_backup(std::uintmax_t& limit) {
  set_marker(std::string(300'000, 'b'));
  const std::string big = take_backup("unlock");
  set_marker("current");
  {
    std::lock_guard lock(DB_LOCK());
    // SQLite keeps the pages of deleted rows, so without VACUUM the current container would stay
    // about as large as the backup.
    mem_conn().exec("VACUUM");
    persist_active();
  }
  const std::uintmax_t current_size = fs::file_size(enc_path(db_path()));
  if (fs::file_size(folder() / big) < current_size + 100'000) throw std::runtime_error("backup not larger");
  // The limit lies between the two sizes: with a current file of 200,000 bytes it is 250,000 and
  // the backup has at least 300,000. Saving and copying the current data still works; storing the
  // backup does not.
  limit = current_size + 50'000;
  return big;
}

// A healthy backup in an older layout that the schema upgrade refuses to convert.
std::string unconvertible_backup(std::uintmax_t&) {
  set_marker("current");
  std::lock_guard lock(DB_LOCK());
  SQLite::Database db(":memory:", SQLite::OPEN_READWRITE);
  // Works on a copy in memory, so the odd entry does not reach the company's own data.
  deserialize_into(db, serialize_conn(mem_conn()));
  // An entry dated in a form no version could have read back.
  db.exec("INSERT INTO transactions (date, description) VALUES ('someday', 'typed by hand')");
  // Marks the copy as an older layout, so that loading it starts the schema upgrade, which then
  // meets the unreadable date.
  db.exec("PRAGMA user_version = 2");
  const std::string name = "20200101-000000-old-layout.enc";
  write_file(folder() / name, encrypt_bytes(serialize_conn(db), db_key(), db_salt()));
  return name;
}

struct LoadFailureCase {
  std::string what;
  // Returns the name of the backup to restore; a limit left at 0 means the failure lies in the
  // backup itself and needs no fault from outside.
  std::string (*make_backup)(std::uintmax_t& limit);
};

// Loading fails before or after the backup replaced `<db>.enc`: either way
// the company goes on with the data it had, and no plaintext is left.
TEST_F(BackupsApiTest, RestoreThatFailsWhileLoadingKeepsTheCurrentData) {
  const std::vector<LoadFailureCase> cases = {
      {"container cannot be stored", larger_backup},
      {"schema cannot be upgraded", unconvertible_backup},
  };
  for (const LoadFailureCase& c : cases) {
    std::uintmax_t limit = 0;
    const std::string name = c.make_backup(limit);
    Reply reply;
    {
      std::optional<FileSizeLimit> fault;
      // Held in an optional so that the case without a limit runs unrestricted; the end of the
      // block lifts the fault before the checks.
      if (limit) fault.emplace(limit);
      reply = client->post("/api/restore", {{"file", name}});
    }
    EXPECT_EQ(reply.status, 500) << c.what << ": " << reply.body;
    const std::string error = reply.json().value("error", "");
    // The fixed start and end are checked and the reason between the brackets is left open, since
    // it differs between the two cases.
    EXPECT_TRUE(error.starts_with("Restore failed while loading the backup (")) << c.what << ": " << error;
    EXPECT_TRUE(error.ends_with("). A pre-restore safety copy is in the backups folder.")) << c.what << ": " << error;
    EXPECT_EQ(marker(), "current") << c.what;
    EXPECT_EQ(marker_of_file(enc_path(db_path())), "current") << c.what;
    EXPECT_FALSE(fs::exists(db_path())) << c.what << ": no plaintext is left";
    EXPECT_EQ(listing().front().value("label", ""), "Before a restore") << c.what << ": the session still works";
  }
  fs::remove(folder() / "20200101-000000-old-layout.enc");
}

struct PasswordCase {
  std::string what;
  Json body;
  std::string error;
};

TEST_F(BackupsApiTest, PasswordChangeRefusalsWriteNothing) {
  // A current password that is a number is refused like a wrong one. "short" has 5 of the 8
  // characters needed, and the differing confirmation is off by a single character.
  const std::vector<PasswordCase> cases = {
      {"wrong current", {{"current", "not the password"}, {"new", "second password"}, {"confirm", "second password"}},
       "Current password is incorrect."},
      {"current not text", {{"current", 12345678}, {"new", "second password"}, {"confirm", "second password"}},
       "Current password is incorrect."},
      {"new too short", {{"current", password}, {"new", "short"}, {"confirm", "short"}},
       "New password must be at least 8 characters."},
      {"confirmation differs", {{"current", password}, {"new", "second password"}, {"confirm", "second passw0rd"}},
       "New passwords do not match."},
      {"same as before", {{"current", password}, {"new", password}, {"confirm", password}},
       "New password must differ from the current one."},
  };
  const Untouched before = snapshot();
  for (const PasswordCase& c : cases) {
    expect_error(client->post("/api/change-password", c.body), 400, c.error, c.what);
    expect_untouched(before, c.what);
  }
}

// The new password alone opens the company; older backups keep the old key,
// so restoring one is refused; receipts keep their key.
TEST_F(BackupsApiTest, PasswordChangeRekeysTheCompanyOnly) {
  set_marker("kept");
  const Key receipts = get_db([](SQLite::Database& db) { return attachment_key(db); });
  // Saved before the change, so the receipts key compared later is already part of the stored
  // data.
  persist_active();
  const Salt old_salt = salt_on_disk();
  const std::string next = "second password";

  const Reply reply = client->post("/api/change-password", {{"current", password}, {"new", next}, {"confirm", next}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.json(), Json({{"success", true}}));
  const std::string old_password = password;
  // Updated as soon as the server has accepted the change, ahead of the remaining checks: if one
  // of them ends the test, later tests still have the right password.
  password = next;
  EXPECT_NE(salt_on_disk(), old_salt);
  const Json newest = listing().front();
  EXPECT_EQ(newest.value("label", ""), "Before a password change") << newest;
  EXPECT_EQ(read_salt_from_enc(db_path()).value(), salt_on_disk());

  EXPECT_NE(unlock_with(old_password).body.find("Incorrect password."), std::string::npos);
  ASSERT_EQ(unlock_with(password).status, 302);
  EXPECT_EQ(marker(), "kept");
  const std::optional<Key> after = get_db([](SQLite::Database& db) { return find_attachment_key(db); });
  ASSERT_TRUE(after.has_value());
  // Receipts are sealed with a key kept inside the database, not with the password's key. It has
  // to come through the change bit for bit, or existing receipts could not be opened.
  EXPECT_TRUE(std::ranges::equal(after->bytes(), receipts.bytes())) << "receipts stay readable";

  // The safety copy holds "kept", so a different text makes it visible if the refused restore had
  // loaded it after all.
  set_marker("changed since");
  const Untouched before = snapshot();
  expect_error(client->post("/api/restore", {{"file", newest.value("file", "")}}), 400,
               "This backup cannot be opened with the current password (it may predate a password change). Nothing "
               "was changed.",
               "restore of the pre-passwd copy");
  expect_untouched(before, "restore of the pre-passwd copy");
}

TEST_F(BackupsApiTest, ResetStartsAnEmptyCompanyUnderTheSamePassword) {
  set_marker("doomed");
  // The same salt afterwards shows that the company was not given a new key, so its older backups
  // can still be opened.
  const Salt salt = salt_on_disk();

  const Reply reply = client->post("/api/reset-database");
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.json(), Json({{"success", true}, {"company", "Backups Co"}}));
  EXPECT_EQ(marker(), "");
  // The schema alone would leave this table empty; rows show that the initial data was filled in
  // again.
  EXPECT_GT(get_db([](SQLite::Database& db) { return db.execAndGet("SELECT count(*) FROM accounts").getInt(); }), 0)
      << "the default data is there";
  EXPECT_EQ(marker_of_file(enc_path(db_path())), "");
  EXPECT_EQ(salt_on_disk(), salt) << "the password stays";
  const Json newest = listing().front();
  EXPECT_EQ(newest.value("label", ""), "Before a reset") << newest;
  // The deleted data survives in the safety copy and opens with the unchanged key.
  EXPECT_EQ(marker_of_file(folder() / newest.value("file", "")), "doomed");
}

TEST_F(BackupsApiTest, ResetWithoutAnEncryptedFileProceeds) {
  set_marker("only in memory");
  {
    std::lock_guard lock(DB_LOCK());
    // A missing encrypted file must not count as a failed safety backup: the reset goes through
    // and leaves a new file behind.
    fs::remove(enc_path(db_path()));
  }
  const Reply reply = client->post("/api/reset-database");
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(marker(), "");
  EXPECT_EQ(marker_of_file(enc_path(db_path())), "");
}

// Puts a regular file where the backup folder belongs, so no copy can be made.
class FolderIsAFile {
 public:
  FolderIsAFile() {
    // The real folder is set aside with its copies; aside_ has its value by now, since members are
    // initialised before the constructor's body.
    if (fs::exists(folder())) fs::rename(folder(), aside_);
    std::ofstream(folder()) << "not a folder";
  }
  ~FolderIsAFile() {
    fs::remove(folder());
    if (fs::exists(aside_)) fs::rename(aside_, folder());
  }

 private:
  fs::path aside_ = folder().string() + ".aside";
};

// Makes the backup folder refuse new files, for root as well (the immutable
// attribute); `enforced` is false where the file system cannot do that.
class ReadOnlyFolder {
 public:
  ReadOnlyFolder() {
    // Removing the write permission stops an ordinary user but not root, which is why the
    // attribute follows. Read permission stays, as the open below needs it.
    fs::permissions(folder(), fs::perms::owner_read | fs::perms::owner_exec);
    fd_ = ::open(folder().c_str(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    // The present flags are read first and one bit is added, so that other attributes of the
    // folder are kept.
    if (fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
    }
    const fs::path probe = folder() / "probe";
    // Tries to create a file instead of relying on the calls above, whose results are not checked;
    // if the file can be made, the fault is not in force.
    enforced = !std::ofstream(probe);
    fs::remove(probe);
  }
  ~ReadOnlyFolder() {
    int flags = 0;
    if (fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
      // Has to come before the permissions are restored, since an immutable folder refuses that
      // change too.
      flags &= ~FS_IMMUTABLE_FL;
      ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
    }
    if (fd_ >= 0) ::close(fd_);
    fs::permissions(folder(), fs::perms::owner_all);
  }
  bool enforced = false;

 private:
  int fd_ = -1;
};

struct FailedBackupCase {
  std::string what;
  std::string path;
  Json body;
  std::string error;
};

TEST_F(BackupsApiTest, AFailingSafetyBackupStopsPasswordChangeAndReset) {
  const std::vector<FailedBackupCase> cases = {
      {"password change", "/api/change-password",
       {{"current", password}, {"new", "third password"}, {"confirm", "third password"}},
       "Password change aborted: the safety backup could not be created."},
      {"reset", "/api/reset-database", Json::object(),
       "Reset aborted: the safety backup could not be created, so nothing was deleted."},
  };
  for (const FailedBackupCase& c : cases) {
    // Set again in each round, so that the open data and the encrypted file start out equal.
    set_marker("precious");
    const Salt salt = salt_on_disk();
    {
      // Lives just for the request; the real folder must be back before the list is asked for
      // below.
      FolderIsAFile fault;
      expect_error(client->post(c.path, c.body), 500, c.error, c.what);
    }
    EXPECT_EQ(marker(), "precious") << c.what;
    EXPECT_EQ(marker_of_file(enc_path(db_path())), "precious") << c.what;
    EXPECT_EQ(salt_on_disk(), salt) << c.what << ": the key stays";
    EXPECT_EQ(client->get("/api/backups").status, 200) << c.what << ": the session stays";
  }
}

TEST_F(BackupsApiTest, AFailingSafetyBackupStopsRestore) {
  set_marker("before");
  const std::string chosen = take_backup("unlock");
  set_marker("precious");
  const Json backups = listing();
  Reply reply;
  {
    // Restore has to read the chosen backup from the folder, so the folder cannot be swapped for a
    // file here; it is made unwritable instead.
    ReadOnlyFolder fault;
    // Leaving here still runs the destructor, which makes the folder writable again.
    if (!fault.enforced) GTEST_SKIP() << "this file system lets the process write into any folder";
    reply = client->post("/api/restore", {{"file", chosen}});
  }
  expect_error(reply, 500, "Restore aborted: could not save a pre-restore safety copy. Nothing was changed.", "restore");
  EXPECT_EQ(marker(), "precious");
  EXPECT_EQ(marker_of_file(enc_path(db_path())), "precious");
  // An equal list shows that no half-made safety copy stayed behind and that no older backup was
  // pruned for it.
  EXPECT_EQ(listing(), backups);
}

struct FailedSaveCase {
  std::string what;
  std::string path;
  Json body;
  std::string begins;
  std::string ends;
};

// The books are saved before their safety copy is taken: when that save
// fails the change stops there, saying why, with no copy and nothing changed.
TEST_F(BackupsApiTest, AFailingSaveStopsRestoreResetAndPasswordChange) {
  set_marker("before");
  const std::string chosen = take_backup("unlock");
  set_marker("precious");
  // The password change has no fixed closing text; its empty end matches whatever the message ends
  // with.
  const std::vector<FailedSaveCase> cases = {
      {"restore", "/api/restore", {{"file", chosen}}, "Restore aborted: current data could not be saved first (",
       "). Nothing was changed."},
      {"reset", "/api/reset-database", Json::object(), "Reset aborted: current data could not be saved first (",
       "). Nothing was deleted."},
      {"password change", "/api/change-password",
       {{"current", password}, {"new", "third password"}, {"confirm", "third password"}}, "Could not change password: ",
       ""},
  };
  for (const FailedSaveCase& c : cases) {
    // Taken anew for each case, right before the fault, so a difference belongs to this request.
    const Untouched before = snapshot();
    const Salt salt = salt_on_disk();
    Reply reply;
    {
      // Smaller than the container, so saving the books fails before a safety copy is tried.
      const FileSizeLimit limit(1024);
      reply = client->post(c.path, c.body);
    }
    EXPECT_EQ(reply.status, 500) << c.what << ": " << reply.body;
    const std::string error = reply.json().value("error", "");
    EXPECT_TRUE(error.starts_with(c.begins) && error.ends_with(c.ends)) << c.what << ": " << error;
    // Longer than its fixed parts together means that some text stands between them.
    EXPECT_GT(error.size(), c.begins.size() + c.ends.size()) << c.what << ": the reason is named";
    expect_untouched(before, c.what);
    EXPECT_EQ(salt_on_disk(), salt) << c.what << ": the key stays";
  }
}

}  // namespace
}  // namespace quilby::test
