/*
 * Drives unlock, get_db, persist_active and lock_all directly, without HTTP, and checks what each
 * leaves in memory and on disk. The memory limit in force at an unlock decides whether the books
 * live in memory or in a working file, and several tests run both ways. A crash is played by
 * clear_unlock_state, which drops the open books without a lock, or by killing a forked child. The
 * vault's state belongs to the process, so the fixture locks before and after each test and puts
 * the limit back. The last tests cover the lock file and process liveness alone.
 */
#include <gtest/gtest.h>
#include <spdlog/spdlog.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "books/schema.h"
#include "company_app.h"
#include "log_lines.h"
#include "shell/base_dir.h"
#include "shell/http.h"
#include "shell/request_context.h"
#include "storage_faults.h"
#include "vault/active_company.h"
#include "vault/background_check.h"
#include "vault/check_record.h"
#include "vault/container.h"
#include "vault/db_lock_file.h"
#include "vault/get_db.h"
#include "vault/health_check.h"
#include "vault/lock.h"
#include "vault/persist.h"
#include "vault/registry.h"
#include "vault/session_binding.h"
#include "vault/durable_file.h"
#include "vault/sqlite_image.h"
#include "vault/stale_temps.h"
#include "vault/unlock.h"
#include "vault/working_db.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;
using test::LogLines;

Key random_key() {
  Key key;
  fill_random(key.writable_bytes());
  return key;
}

Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void add_row(const std::string& text) {
  // The table is created in the same use of get_db as the row, so this works on new books as well
  // as on reopened ones.
  get_db([&](SQLite::Database& db) {
    db.exec("CREATE TABLE IF NOT EXISTS probe_rows (id INTEGER PRIMARY KEY AUTOINCREMENT, text TEXT NOT NULL)");
    SQLite::Statement insert(db, "INSERT INTO probe_rows (text) VALUES (?)");
    insert.bind(1, text);
    insert.exec();
  });
}

// Rows of the probe table in the image that `<db>.enc` holds under `key`.
std::vector<std::string> rows_in_enc(const fs::path& db_path, const Key& key) {
  const std::optional<Bytes> image = decrypt_bytes(read_file(enc_path(db_path)), key);
  // Thrown rather than returned as an empty list, so a container that does not open cannot pass
  // for one without rows.
  if (!image) throw std::runtime_error("the .enc does not decrypt");
  SQLite::Database db(":memory:", SQLite::OPEN_READWRITE);
  deserialize_into(db, *image);
  std::vector<std::string> rows;
  // Unlike the probe's own reader this does not look for the table first: a container without it
  // makes the statement throw.
  SQLite::Statement select(db, "SELECT text FROM probe_rows ORDER BY id");
  while (select.executeStep()) rows.push_back(select.getColumn(0).getString());
  return rows;
}


// One company "books" in a fresh data directory, opened and closed by the
// domain functions with a random key (no password, so no key derivation).
class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Books left open by an earlier test would otherwise be carried into this one's directory.
    ASSERT_TRUE(lock_all());
    // Checks of new snapshots run here only when a test asks, so that the
    // lock's own check is what a test sees.
    set_background_check_pause(std::nullopt);
    dir_ = test::make_temp_dir("quilby-lifecycle");
    set_base_dir(dir_);
    write_companies(Json::array({{{"id", "books"}, {"name", "Books"}, {"db", "books.db"}, {"properties", Json::array()}}}));
    set_active("books");
    // Has to name the same file as the "db" entry above, resolved against the base directory.
    db_ = dir_ / "books.db";
    key_ = random_key();
    // Key and salt are made once per test, so each reopening within it uses the pair its container
    // was written with.
    salt_ = new_salt();
  }
  void TearDown() override {
    set_mem_limit_bytes(MEM_LIMIT_BYTES);
    // Closes the books while their directory still exists; the result is ignored because some
    // tests end with nothing unlocked.
    lock_all();
    fs::remove_all(dir_);
  }
  void unlock() {
    // The key must be in place before unlock_active, which takes none as an argument.
    set_db_key(key_, salt_);
    try {
      unlock_active();
    } catch (...) {
      // A refused unlock must not leave its key set. The exception is passed on so that tests can
      // check its type and text.
      clear_db_key();
      throw;
    }
  }
  // Locks and unlocks again under `limit`: memory mode, or file mode for 0.
  void reopen_with_limit(std::int64_t limit) {
    // The mode is chosen when the books are opened, so a new limit takes effect only through the
    // lock and unlock that follow.
    set_mem_limit_bytes(limit);
    if (!lock_all()) throw std::runtime_error("the lock failed");
    unlock();
  }
  // Any image is above a limit of 0; a new company has none, so it is created first.
  void unlock_in_file_mode() {
    unlock();
    ASSERT_TRUE(lock_all());
    set_mem_limit_bytes(0);
    unlock();
    ASSERT_EQ(db_mode(), DbMode::file);
  }
  // Takes the container's header and tag off its file size, leaving the length of the plain image.
  // It needs a container on disk, and describes the last snapshot, not changes made since.
  std::uintmax_t image_size() const { return fs::file_size(enc_path(db_)) - HEADER_BYTES - TAG_BYTES; }
  std::string listing() const {
    std::string out;
    for (const auto& entry : fs::directory_iterator(dir_)) out += entry.path().filename().string() + "\n";
    return out;
  }

  fs::path dir_;
  fs::path db_;
  Key key_;
  Salt salt_{};
};

TEST_F(LifecycleTest, UnlockPersistLockInMemoryModeLeavesOnlyTheContainer) {
  unlock();
  EXPECT_EQ(db_mode(), DbMode::memory);
  EXPECT_TRUE(fs::exists(lock_path(db_)));
  add_row("kept");
  persist_active();
  // Read before the lock, so the row can only have come from persist_active and not from a
  // snapshot taken by lock_all.
  EXPECT_EQ(rows_in_enc(db_, key_), std::vector<std::string>{"kept"});
  const std::int64_t generation = unlock_generation();
  ASSERT_TRUE(lock_all());
  // Sessions are bound to a generation, so the change is what makes those of the closed books
  // stale.
  EXPECT_NE(unlock_generation(), generation);
  EXPECT_FALSE(company_unlocked());
  EXPECT_FALSE(fs::exists(db_)) << listing();
  EXPECT_FALSE(fs::exists(lock_path(db_))) << listing();
  EXPECT_EQ(sqlite_integrity_bytes(*decrypt_bytes(read_file(enc_path(db_)), key_)), "ok");
}

// Pins the comparison at its edge. If the image is 40960 bytes, a limit of 40960 keeps it in
// memory and a limit of 40959 makes it a working file.
TEST_F(LifecycleTest, ImageOfExactlyTheLimitOpensInMemoryOneByteMoreAsAFile) {
  unlock();
  add_row("sized");
  ASSERT_TRUE(lock_all());
  const auto size = static_cast<std::int64_t>(image_size());

  set_mem_limit_bytes(size);
  unlock();
  EXPECT_EQ(db_mode(), DbMode::memory) << "image " << size << " bytes, limit " << mem_limit_bytes();
  EXPECT_FALSE(fs::exists(db_));
  // Nothing was written since the unlock, so the container is left alone and `size` still holds
  // for the second half.
  ASSERT_TRUE(lock_all());

  set_mem_limit_bytes(size - 1);
  unlock();
  EXPECT_EQ(db_mode(), DbMode::file) << "image " << size << " bytes, limit " << mem_limit_bytes();
  EXPECT_TRUE(fs::exists(db_));
  EXPECT_EQ(test::probe_rows(), std::vector<std::string>{"sized"});
  add_row("in file mode");
  persist_active();
  ASSERT_TRUE(lock_all());
  EXPECT_FALSE(fs::exists(db_)) << listing();
  EXPECT_EQ(rows_in_enc(db_, key_), (std::vector<std::string>{"sized", "in file mode"}));
}

TEST_F(LifecycleTest, BooksUnchangedSinceTheirSnapshotAreNotRewrittenAtLockAndChangedOnesAre) {
  unlock();
  add_row("first");
  ASSERT_TRUE(lock_all());
  // Both rounds work on the same books, so rows add up from one to the next and the final check
  // sees them all in order.
  for (const std::int64_t limit : {MEM_LIMIT_BYTES, std::int64_t{0}}) {
    SCOPED_TRACE(limit ? "memory mode" : "file mode");
    set_mem_limit_bytes(limit);
    const auto identity = [&] {
      // Time and bytes together: a rewrite shows if either one differs.
      return std::pair(fs::last_write_time(enc_path(db_)), read_file(enc_path(db_)));
    };
    const auto before = identity();
    unlock();
    add_row("undone");
    // The row is gone again, but AUTOINCREMENT has recorded its id in sqlite_sequence, so the
    // books still differ from their snapshot and persist_active has something to store.
    get_db([](SQLite::Database& db) { db.exec("DELETE FROM probe_rows WHERE text = 'undone'"); });
    persist_active();
    const auto snapshot = identity();
    ASSERT_NE(snapshot, before);
    ASSERT_TRUE(lock_all());
    EXPECT_EQ(identity(), snapshot) << "unchanged books are left as their snapshot wrote them";

    unlock();
    EXPECT_EQ(identity(), snapshot) << "an unlock that changes nothing writes nothing";
    add_row(limit ? "in memory" : "in a file");
    ASSERT_TRUE(lock_all());
    EXPECT_NE(identity(), snapshot);
  }
  EXPECT_EQ(rows_in_enc(db_, key_), (std::vector<std::string>{"first", "in memory", "in a file"}));
}

// A file-mode session that ended without its last snapshot (a crash) leaves
// a working file newer than the container.
void crash_after_unsaved_write(const std::string& text) {
  add_row(text);
  // Drops the open books without a snapshot. This needs file mode: there the row is already
  // committed to the working file, while books in memory would lose it here.
  clear_unlock_state();
}

TEST_F(LifecycleTest, NewerWorkingFileIsUsedAndStoredAtOnce) {
  unlock_in_file_mode();
  add_row("saved");
  persist_active();
  crash_after_unsaved_write("unsaved");
  ASSERT_TRUE(fs::exists(db_));

  set_mem_limit_bytes(MEM_LIMIT_BYTES);  // reopened in memory mode, the file must still win
  unlock();
  EXPECT_EQ(db_mode(), DbMode::memory);
  EXPECT_EQ(test::probe_rows(), (std::vector<std::string>{"saved", "unsaved"}));
  // No persist or lock has run since the unlock, so the unlock itself must have stored the adopted
  // row.
  EXPECT_EQ(rows_in_enc(db_, key_), (std::vector<std::string>{"saved", "unsaved"}));
  EXPECT_FALSE(fs::exists(db_)) << listing();
}

TEST_F(LifecycleTest, OlderWorkingFileIsReplacedByTheDecryptedImage) {
  unlock_in_file_mode();
  add_row("current");
  persist_active();
  ASSERT_TRUE(lock_all());
  {
    // The lock removed the working file, so this creates a new one. The block closes it before its
    // time is set, so that closing cannot change the time again.
    SQLite::Database stale(db_.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    stale.exec("CREATE TABLE probe_rows (id INTEGER PRIMARY KEY AUTOINCREMENT, text TEXT NOT NULL)");
    stale.exec("INSERT INTO probe_rows (text) VALUES ('stale')");
  }
  // A whole hour keeps the order clear however coarse the file system's times are.
  fs::last_write_time(db_, fs::last_write_time(enc_path(db_)) - std::chrono::hours(1));
  unlock();
  EXPECT_EQ(db_mode(), DbMode::file);
  EXPECT_EQ(test::probe_rows(), std::vector<std::string>{"current"});
}

// The unlock does not force the working file to storage: a copy that nothing
// committed to since it was written, whole or cut short by a crash, holds
// nothing newer, however new its time.
TEST_F(LifecycleTest, AWorkingFileNotCommittedToSinceTheUnlockWroteItIsNeverTakenForNewerData) {
  for (const bool cut_short : {false, true}) {
    SCOPED_TRACE(cut_short ? "cut short" : "whole");
    unlock_in_file_mode();
    add_row(cut_short ? "second" : "first");
    ASSERT_TRUE(lock_all());
    // The lock stored the row and this unlock writes a fresh working file from it. Nothing is
    // committed afterwards, which is the state the test is about.
    unlock();
    clear_unlock_state();  // a crash: the working file stays as the unlock wrote it
    ASSERT_TRUE(fs::exists(db_));
    if (cut_short) fs::resize_file(db_, fs::file_size(db_) / 2);
    // By time alone the working file would now win, so it has to be turned down for another
    // reason: that nothing was committed to it.
    fs::last_write_time(db_, fs::last_write_time(enc_path(db_)) + std::chrono::hours(1));
    const Bytes enc_before = read_file(enc_path(db_));
    {
      LogLines log;
      unlock();
      EXPECT_NE(log.text().find("Ignoring stale working file 'books.db'"), std::string::npos) << log.text();
    }
    // The container keeps the first round's row, so the second round expects both.
    EXPECT_EQ(test::probe_rows(), cut_short ? (std::vector<std::string>{"first", "second"})
                                            : std::vector<std::string>{"first"});
    EXPECT_EQ(read_file(enc_path(db_)), enc_before) << "nothing was adopted";
    ASSERT_TRUE(lock_all());
    set_mem_limit_bytes(MEM_LIMIT_BYTES);
  }
  // The copy cut short is not kept as damaged either, since it held nothing that the container
  // lacks.
  EXPECT_EQ(listing().find("damaged"), std::string::npos) << listing();
}

TEST_F(LifecycleTest, FailedUnlockNeverDeletesAWorkingFileWithUnsavedChanges) {
  unlock_in_file_mode();
  add_row("saved");
  persist_active();
  crash_after_unsaved_write("only on disk");
  {
    // Storing the working file into the container fails for real.
    test::FileSizeLimit limit(fs::file_size(enc_path(db_)) / 2);
    // Half the old container's size is too little for the new one, so the write fails after the
    // working file was chosen.
    EXPECT_ANY_THROW(unlock());
  }
  EXPECT_FALSE(company_unlocked());
  // The working file is the only place that holds "only on disk", so the failed unlock has to
  // leave it, although it gives the lock file back.
  ASSERT_TRUE(fs::exists(db_)) << listing();
  EXPECT_FALSE(fs::exists(lock_path(db_))) << listing();
  EXPECT_EQ(rows_in_enc(db_, key_), std::vector<std::string>{"saved"}) << "the old container is untouched";

  // The size limit ended with its block, so the same unlock now goes through and stores both rows.
  unlock();
  EXPECT_EQ(test::probe_rows(), (std::vector<std::string>{"saved", "only on disk"}));
  EXPECT_EQ(rows_in_enc(db_, key_), (std::vector<std::string>{"saved", "only on disk"}));
}

TEST_F(LifecycleTest, DamagedImageRefusesTheUnlockAndPointsAtTheBackups) {
  unlock();
  ASSERT_TRUE(lock_all());
  Bytes damaged(4096, 0xAB);
  // 16 bytes are the 15 letters and the terminating zero, which together make the whole SQLite
  // header string. The rest stays 0xAB, so the image looks like a database at its start only.
  std::copy_n("SQLite format 3", 16, damaged.begin());
  // Encrypted under the right key, so decryption succeeds and the refusal has to come from the
  // integrity check.
  write_enc(db_, encrypt_bytes(damaged, key_, salt_));
  try {
    unlock();
    FAIL() << "a damaged image was opened";
  } catch (const DatabaseCorruptError& error) {
    const std::string message = error.what();
    EXPECT_EQ(message.rfind("Integrity check failed: ", 0), 0u) << message;
    EXPECT_NE(message.find(". Unlock refused so the damage is not made worse. Restore a backup from the "
                           "\"books.db.enc.backups\" folder (see RESTORE_README in any backup zip)."),
              std::string::npos)
        << message;
  }
  EXPECT_EQ(db_mode(), DbMode::none);
  // A refused unlock gives up its lock file, so the company is not left looking as if it were
  // open.
  EXPECT_FALSE(fs::exists(lock_path(db_))) << listing();
}

// The lock checks the snapshot it leaves; the next unlock skips the check
// only for that very container, and checks any other one in full.
TEST_F(LifecycleTest, OnlyTheContainerThatPassedTheCheckOpensWithoutIt) {
  // Part of the message logged when an unlock relies on the record; the tests below tell a skipped
  // check from a full one by its presence.
  constexpr const char* SKIPPED = "this exact encrypted file passed it before";
  unlock();
  for (const std::int64_t limit : {MEM_LIMIT_BYTES, std::int64_t{0}}) {
    SCOPED_TRACE(limit ? "memory mode" : "file mode");
    reopen_with_limit(limit);
    add_row(limit ? "in memory" : "in a file");
    {
      LogLines log;
      ASSERT_TRUE(lock_all());
      EXPECT_NE(log.text().find("Integrity check OK for 'books.db' before lock"), std::string::npos) << log.text();
    }
    // A separate log from the one around the lock, so the message can only come from this unlock.
    LogLines log;
    unlock();
    EXPECT_NE(log.text().find(SKIPPED), std::string::npos) << log.text();
  }
  ASSERT_TRUE(lock_all());
  // The message of a full check names the size of the plain image, which is read here while the
  // container is at rest.
  const std::string image_bytes = std::to_string(image_size());

  // Only the record is overwritten. The container is still the one that passed, so a full check
  // now can only be due to the record.
  std::ofstream(check_record_path(db_), std::ios::binary | std::ios::trunc) << std::string(32, 'Z');
  {
    LogLines log;
    unlock();
    EXPECT_EQ(log.text().find(SKIPPED), std::string::npos) << "a damaged record proves nothing";
    EXPECT_NE(log.text().find("Integrity check OK for 'books.db' (" + image_bytes + " bytes)"), std::string::npos)
        << log.text();
    ASSERT_TRUE(lock_all());
  }

  // Another container under the same key, the record of the checked one beside it.
  const Bytes record = read_file(check_record_path(db_));
  Bytes damaged(4096, 0xAB);
  std::copy_n("SQLite format 3", 16, damaged.begin());
  write_enc(db_, encrypt_bytes(damaged, key_, salt_));
  // Shows that write_enc left the record alone. Otherwise the refusal below would not prove that a
  // record counts for its own container only.
  ASSERT_EQ(read_file(check_record_path(db_)), record);
  EXPECT_THROW(unlock(), DatabaseCorruptError);
  EXPECT_EQ(db_mode(), DbMode::none);
  // The limit is still 0 from the last round, so this unlock was headed for a working file; none
  // may stay behind.
  EXPECT_FALSE(fs::exists(db_)) << listing();
}

// The log of the checks of new snapshots, run now.
std::string background_check_log() {
  LogLines log;
  // The log is opened first, so that it catches what the checks write while they run here.
  finish_background_checks();
  return log.text();
}

// Books left without a lock (the program ended) open without the check once
// their last snapshot passed it after it was written.
TEST_F(LifecycleTest, ASnapshotCheckedAfterItWasWrittenOpensWithoutTheCheckAfterACrash) {
  unlock();
  for (const std::int64_t limit : {MEM_LIMIT_BYTES, std::int64_t{0}}) {
    SCOPED_TRACE(limit ? "memory mode" : "file mode");
    reopen_with_limit(limit);
    const std::string row = limit ? "in memory" : "in a file";
    add_row(row);
    persist_active();
    // Has to follow persist_active, since the record must describe the container just written.
    // Without this step the unlock below would have no pass to rely on.
    const std::string checked = background_check_log();
    EXPECT_NE(checked.find("Integrity check OK for 'books.db' after it was written — recorded for the next unlock"),
              std::string::npos)
        << checked;
    clear_unlock_state();  // no lock: as if the program had been ended
    LogLines log;
    unlock();
    EXPECT_NE(log.text().find("this exact encrypted file passed it before"), std::string::npos) << log.text();
    // Rows pile up over the two rounds, so the last one is this round's.
    EXPECT_EQ(test::probe_rows().back(), row);
  }
}

// A snapshot whose image fails the check is not recorded, so the next unlock
// checks it and refuses it.
TEST_F(LifecycleTest, ASnapshotThatFailsTheCheckAfterItWasWrittenIsNotRecorded) {
  unlock();
  get_db([](SQLite::Database& db) {
    // Only the schema text of the index changes; its entries stay as they were built. They are
    // keyed by name, such as 'Checking' for row 1, while the definition now says id, so the check
    // looks for the key 1 and reports row 1 missing.
    db.exec(
        "CREATE TABLE named (id INTEGER PRIMARY KEY, name TEXT NOT NULL);"
        "CREATE INDEX named_name ON named(name);"
        "INSERT INTO named (name) VALUES ('Checking'), ('Savings');"
        "PRAGMA writable_schema = ON;"
        "UPDATE sqlite_schema SET sql = 'CREATE INDEX named_name ON named(id)' WHERE name = 'named_name';"
        "PRAGMA writable_schema = OFF;");
  });
  // Writing the snapshot does not check it, so the damaged image does reach the container.
  persist_active();
  const std::string checked = background_check_log();
  EXPECT_NE(checked.find("Integrity check of 'books.db' failed after it was written: row 1 missing from index "
                         "named_name"),
            std::string::npos)
      << checked;
  clear_unlock_state();
  // With no pass recorded, the unlock checks the image in full and refuses it.
  EXPECT_THROW(unlock(), DatabaseCorruptError);
}

// Running totals that still add up per account but sit in the wrong month
// pass the unlock's quick comparison: the check of the snapshot compares
// them month by month, records no pass, and the next unlock rebuilds them.
TEST_F(LifecycleTest, RunningTotalsOutOfStepByMonthAreFoundAfterTheWriteAndRebuiltAtUnlock) {
  unlock();
  get_db([](SQLite::Database& db) {
    const std::int64_t bank = db.execAndGet("SELECT id FROM accounts WHERE code = '1000'").getInt64();
    const std::int64_t equity = db.execAndGet("SELECT id FROM accounts WHERE code = '3000'").getInt64();
    db.exec("INSERT INTO transactions (date, description) VALUES ('2025-03-04', 'Opening')");
    const std::string entry = std::to_string(db.getLastInsertRowid());
    // A balanced entry: 500 debit on account 1000 and 500 credit on account 3000, dated in
    // 2025-03.
    db.exec("INSERT INTO transaction_lines (transaction_id, account_id, debit, credit) VALUES (" + entry + ", " +
            std::to_string(bank) + ", 500, 0), (" + entry + ", " + std::to_string(equity) + ", 0, 500)");
    // Moves both totals to another month. Each account still sums to 500, as its lines do, but
    // 2025-03 now has no total where 500 is due, and 2019-01 has 500 where nothing is.
    db.exec("UPDATE account_month_totals SET month = '2019-01' WHERE month = '2025-03'");
  });
  persist_active();
  const std::string checked = background_check_log();
  EXPECT_NE(checked.find("The running totals of 'books.db' differ from its lines in some month"), std::string::npos)
      << checked;
  clear_unlock_state();
  unlock();
  // Nothing else has touched the totals since they were moved, so being in step means the unlock
  // rebuilt them.
  EXPECT_TRUE(get_db([](SQLite::Database& db) { return account_month_totals_in_step(db); }));
}

TEST_F(LifecycleTest, SnapshotFailureAtLockWritesTheEmergencyDumpAndStaysUnlocked) {
  unlock();
  add_row("before");
  persist_active();
  add_row("since");  // not yet in the snapshot: the lock must write it
  {
    // Room for the plain image but not for the container around it.
    test::FileSizeLimit limit(image_size() + 8);
    // image_size() comes from the container written before "since" was added. The limit ends with
    // this block, so the later steps can write freely.
    EXPECT_FALSE(lock_all());
  }
  EXPECT_TRUE(company_unlocked());
  const fs::path dump = db_.string() + ".emergency.db";
  ASSERT_TRUE(fs::exists(dump)) << listing();
  {
    SQLite::Database rescued(dump.string(), SQLite::OPEN_READONLY);
    // execAndGet returns the first row only, so this shows that the dump opens and holds the
    // oldest row; it says nothing about "since".
    EXPECT_EQ(rescued.execAndGet("SELECT text FROM probe_rows").getString(), "before");
  }
  add_row("after");  // still usable
  // With room again the lock succeeds and stores all three rows, including the one added after the
  // failed attempt.
  ASSERT_TRUE(lock_all());
  EXPECT_EQ(rows_in_enc(db_, key_), (std::vector<std::string>{"before", "since", "after"}));
}

TEST_F(LifecycleTest, AnEmergencyDumpThatCannotBeWrittenWholeLeavesNoFile) {
  unlock();
  add_row("before");
  persist_active();
  add_row("since");
  {
    // Room for neither the container nor the plain image.
    test::FileSizeLimit limit(image_size() / 2);
    EXPECT_FALSE(lock_all());
  }
  EXPECT_TRUE(company_unlocked());
  EXPECT_FALSE(fs::exists(db_.string() + ".emergency.db")) << listing();
  // The temporary name is checked as well, because a write that stops half-way could leave the
  // plain data there.
  EXPECT_FALSE(fs::exists(db_.string() + ".emergency.db.tmp")) << listing();
  ASSERT_TRUE(lock_all());
}

TEST_F(LifecycleTest, FilesLeftByInterruptedWritesAreRemovedOnlyByTheCompanysHolder) {
  unlock();
  ASSERT_TRUE(lock_all());
  const fs::path backups = db_.string() + ".enc.backups";
  fs::create_directories(backups);
  // One leftover of each kind: a container, an emergency dump and a backup, all cut short, and a
  // copy of the books from before a request.
  const fs::path left[] = {db_.string() + ".enc.0a1b2c3d4e5f.tmp", db_.string() + ".emergency.db.tmp",
                           backups / "20260101-000000-unlock.enc.tmp", dir_ / "preimage.0a1b2c3d4e5f6a7b.db"};
  // The finished files must survive, and so must the temporary file of "other.db", which is not in
  // the company list and so is not this company's to remove.
  const fs::path kept[] = {db_.string() + ".enc", backups / "20260101-000000-unlock.enc", dir_ / "other.db.enc.aa.tmp"};
  auto leave_all = [&] {
    for (const fs::path& file : left) std::ofstream(file) << "partial";
    for (const fs::path& file : kept) {
      // The real container is already there and must not be overwritten, because the unlock at the
      // end has to open it.
      if (!fs::exists(file)) std::ofstream(file) << "whole";
    }
  };
  auto expect = [&](bool removed, const std::string& when) {
    for (const fs::path& file : left) EXPECT_EQ(fs::exists(file), !removed) << file << " " << when << "\n" << listing();
    for (const fs::path& file : kept) EXPECT_TRUE(fs::exists(file)) << file << " " << when;
  };

  leave_all();
  // Another running copy has the company open: its files are left alone.
  std::ofstream(lock_path(db_)) << getppid() << " " << std::time(nullptr);
  // The lock file names the parent process, which is alive and is not this one, so the company
  // counts as held elsewhere.
  remove_stale_temps_of_closed_companies();
  expect(false, "while another copy holds the company");
  fs::remove(lock_path(db_));

  remove_stale_temps_of_closed_companies();
  expect(true, "at start");
  EXPECT_FALSE(fs::exists(lock_path(db_))) << "the lock taken for the clean-up is given back";

  // Puts the leftovers back, so that the unlock is tested as a second, separate way to remove
  // them.
  leave_all();
  unlock();
  expect(true, "at unlock");
}

TEST_F(LifecycleTest, KilledWhilePersistingNeverLeavesAContainerThatFailsToOpen) {
  unlock();
  persist_active();
  for (int round = 0; round < 6; ++round) {
    // The child inherits the unlocked books and works on its own copy of them in memory; parent
    // and child share only the files.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child never leaves this loop, so it cannot return into the test runner; the kill is what
    // ends it.
    if (child == 0) {
      for (int i = 0;; ++i) {
        // Rows of 2000 characters make the image grow from one write to the next, so each snapshot
        // has more to write.
        add_row(std::string(2000, static_cast<char>('a' + i % 26)));
        persist_active();
      }
    }
    // Waits 40, 75, 110, 145, 180 and 215 ms over the six rounds, so the kill lands at different
    // points of the writing.
    std::this_thread::sleep_for(std::chrono::milliseconds(40 + 35 * round));
    kill(child, SIGKILL);
    int status = 0;
    // Once the child is reaped nothing writes to the container any more, so what is read next is
    // exactly what the kill left.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::optional<Bytes> image = decrypt_bytes(read_file(enc_path(db_)), key_);
    ASSERT_TRUE(image) << "round " << round << ": the container does not open\n" << listing();
    EXPECT_EQ(sqlite_integrity_bytes(*image), "ok") << "round " << round;
  }
}

TEST_F(LifecycleTest, StaleRequestIsRefusedBeforeAnythingIsReadOrWritten) {
  unlock();
  // Flipping the lowest bit gives a number that differs from the current one for certain: 6
  // becomes 7, and 7 becomes 6.
  test::ProbeWrite write(unlock_generation() ^ 1);
  RequestContext& context = write.context;
  {
    RequestScope scope(context);
    try {
      add_row("stale");
      FAIL() << "a stale request reached the database";
    } catch (const StaleSessionError& error) {
      EXPECT_EQ(error.status(), 409);
      EXPECT_STREQ(error.what(), STALE_SESSION_MESSAGE);
    }
    // The refusal came before the request got a copy of the books to go back to, and before it was
    // marked as having written.
    EXPECT_TRUE(context.preimage_path.empty());
    EXPECT_FALSE(context.db_mutated);

    // The same context is bound to the current unlock, which shows that the generation alone was
    // the reason for the refusal.
    context.session.bind("books", unlock_generation());
    add_row("current");
    EXPECT_TRUE(context.db_mutated);
    EXPECT_FALSE(context.preimage_path.empty());
  }
  EXPECT_EQ(test::probe_rows(), std::vector<std::string>{"current"});
}

TEST_F(LifecycleTest, EachUseIsOneTransactionAndNestedUsesAreSavepoints) {
  unlock();
  add_row("first");
  // An exception leaving the function undoes its writes and still reaches the caller, so 'lost'
  // never shows up.
  EXPECT_THROW(get_db([](SQLite::Database& db) {
                 db.exec("INSERT INTO probe_rows (text) VALUES ('lost')");
                 throw std::runtime_error("handler failed");
               }),
               std::runtime_error);
  get_db([](SQLite::Database& db) {
    db.exec("INSERT INTO probe_rows (text) VALUES ('outer')");
    try {
      // The inner use fails and is undone by itself. As the outer function catches the exception,
      // its own row 'outer' stays.
      get_db([](SQLite::Database& inner) {
        inner.exec("INSERT INTO probe_rows (text) VALUES ('inner lost')");
        throw std::runtime_error("inner failed");
      });
    } catch (const std::runtime_error&) {
    }
    // A nested use that returns normally is kept, and becomes final together with the outer one.
    get_db([](SQLite::Database& inner) { inner.exec("INSERT INTO probe_rows (text) VALUES ('inner kept')"); });
  });
  EXPECT_EQ(test::probe_rows(), (std::vector<std::string>{"first", "outer", "inner kept"}));
}

TEST_F(LifecycleTest, WhileLockedGetDbNeverCreatesAPlaintextFile) {
  // No unlock has run in this test. Were the path simply opened with SQLite's create flag, an
  // empty books.db would appear.
  EXPECT_ANY_THROW(get_db([](SQLite::Database& db) { return db.execAndGet("PRAGMA user_version").getInt(); }));
  EXPECT_FALSE(fs::exists(db_)) << listing();
}

// Works on lock files alone: no company is registered and no key is set.
class LockFileTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test::make_temp_dir("quilby-lockfile"); }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

pid_t finished_process() {
  const pid_t child = fork();
  // _exit leaves at once, without running the exit handlers or flushing the output buffers copied
  // from the test process.
  if (child == 0) _exit(0);
  // Until it is waited for, an ended child stays in the process table and could still look alive;
  // after this its pid is free.
  waitpid(child, nullptr, 0);
  return child;
}

TEST_F(LockFileTest, OwnerDecidesWhetherTheLockIsTaken) {
  const long long now = std::time(nullptr);
  struct Case {
    std::string name;
    std::optional<std::string> content;  // nothing: no lock file
    bool acquired;
  };
  // Pid 1 stands for a live foreign owner, since it runs as long as the system does. With the time
  // 0 its lock is as old as can be and is still respected: the owner counts, not the age. Content
  // without a pid counts as no owner.
  const Case cases[] = {
      {"no file", std::nullopt, true},
      {"this process", std::to_string(getpid()) + " " + std::to_string(now), true},
      {"a process that is gone", std::to_string(finished_process()) + " " + std::to_string(now), true},
      {"unreadable content", "not a lock", true},
      {"empty file", "", true},
      {"a live process, however old", "1 0", false},
      {"a live process, recent", "1 " + std::to_string(now), false},
  };
  for (const Case& c : cases) {
    const fs::path db = dir_ / "case.db";
    // Clears what the previous case left, so that "no file" really starts without one.
    fs::remove(lock_path(db));
    if (c.content) std::ofstream(lock_path(db)) << *c.content;
    EXPECT_EQ(acquire_db_lock(db), c.acquired) << c.name;
    std::ifstream in(lock_path(db));
    std::string owner;
    in >> owner;
    // The first word of the file is the owner's pid. It must be ours exactly when the lock was
    // taken; after a refusal the other owner's entry has to be intact.
    EXPECT_EQ(owner == std::to_string(getpid()), c.acquired) << c.name << ": lock file holds '" << owner << "'";
  }
}

TEST_F(LockFileTest, ReleaseDeletesOnlyOurOwnLock) {
  const fs::path db = dir_ / "mine.db";
  ASSERT_TRUE(acquire_db_lock(db));
  release_db_lock(db);
  EXPECT_FALSE(fs::exists(lock_path(db)));
  // The file now belongs to pid 1, so the second release has to leave it where it is.
  std::ofstream(lock_path(db)) << "1 0";
  release_db_lock(db);
  EXPECT_TRUE(fs::exists(lock_path(db)));
}

TEST(PidAlive, AnswersForTheProcessesWeKnow) {
  EXPECT_EQ(pid_alive(getpid()), Liveness::alive);
  // To kill(), 0 and -1 stand for groups of processes and not for a single one, so neither may be
  // reported as alive.
  EXPECT_EQ(pid_alive(0), Liveness::dead);
  EXPECT_EQ(pid_alive(-1), Liveness::dead);
  EXPECT_EQ(pid_alive(finished_process()), Liveness::dead);
}

}  // namespace
}  // namespace quilby
