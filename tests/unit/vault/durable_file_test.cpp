/*
 * Checks that encrypted snapshots are replaced on disk in full or not at all. Writes go through a
 * temporary file that is read back and compared before it takes the place of the previous one, and
 * the tests cause mismatches and real I/O errors along that path. Folder listings taken before and
 * after show that the old file survived and no temporary stayed behind. The last tests cover
 * encrypting a database file, including a missing and an empty one.
 */
#include "vault/durable_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <map>

#include "vault/container.h"
#include "vault/encrypt_db.h"
#include "vault/health_check.h"
#include "vault/sqlite_image.h"
#include "vault_test_support.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;
using test::to_hex;

// Every entry of a folder with its content, to show that a failed write
// changed nothing and left nothing behind.
std::map<std::string, std::string> snapshot(const test::TempDir& dir) {
  std::map<std::string, std::string> out;
  for (const std::string& name : dir.listing()) {
    const fs::path path = dir.path() / name;
    // Subfolders are recorded by name only, so changes to the files inside them do not show up in
    // a comparison.
    out[name] = fs::is_regular_file(path) ? to_hex(test::read_file(path)) : "<folder>";
  }
  return out;
}

std::string describe(const std::map<std::string, std::string>& entries) {
  std::string out;
  // Shows at most 64 hex digits, the first 32 bytes of a file. The comparison itself uses the full
  // content, so two unequal entries can look alike in the message.
  for (const auto& [name, content] : entries) out += name + " = " + content.substr(0, 64) + "\n";
  return out;
}

Key key_from(std::uint8_t seed) {
  std::array<std::uint8_t, KEY_BYTES> raw;
  raw.fill(seed);
  return Key(raw);
}

// Member order matters: db is built from dir, and members are initialised in the order they are
// declared.
struct Fixture {
  test::TempDir dir;
  fs::path db = dir.path() / "accounting.db";
  Key key = key_from(0x11);
  Salt salt = new_salt();
  Bytes image = test::bytes_of("the new snapshot of the books");

  // Puts a previous snapshot in place through the two-argument write_enc, which is given no key or
  // image to compare with. The tests can then tell whether it was kept or replaced.
  Fixture() { write_enc(db, encrypt_bytes(test::bytes_of("the previous snapshot"), key, salt)); }
};

TEST(WriteEnc, VerifiedWriteReplacesTheFileAndLeavesNoTemporary) {
  Fixture f;
  const Bytes blob = encrypt_bytes(f.image, f.key, f.salt);
  write_enc(f.db, blob, f.key, f.image);
  EXPECT_EQ(to_hex(test::read_file(enc_path(f.db))), to_hex(blob));
  EXPECT_EQ(f.dir.listing(), std::vector<std::string>{"accounting.db.enc"});
  // The file may be read and written by its owner and by nobody else.
  EXPECT_EQ(fs::status(enc_path(f.db)).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(WriteEnc, ImageWrittenInAReusedBufferLeavesItHoldingTheImageReadBack) {
  Fixture f;
  // The 29-byte image gives a buffer of 87 bytes, which the 5000-byte image later outgrows. After
  // each write the body must have exactly the new image's length, with none of the 0xEE filler
  // left in view.
  Bytes buffer(3 * f.image.size(), 0xEE);  // what a larger image left behind
  for (const Bytes& image : {f.image, test::bytes_of("a shorter one"), Bytes(5000, 0x42)}) {
    write_image(f.db, image, f.key, f.salt, buffer);
    EXPECT_EQ(to_hex(body_of(buffer)), to_hex(image));
    // Reads the file again from disk, since the buffer alone would not prove what was stored.
    const std::optional<Bytes> on_disk = decrypt_bytes(test::read_file(enc_path(f.db)), f.key);
    ASSERT_TRUE(on_disk.has_value());
    EXPECT_EQ(to_hex(*on_disk), to_hex(image));
  }
  EXPECT_EQ(f.dir.listing(), std::vector<std::string>{"accounting.db.enc"});
}

TEST(WriteEnc, ReadBackThatDoesNotRoundTripKeepsThePreviousFile) {
  struct Case {
    const char* name;
    // A function rather than a ready blob, because each case has its own Fixture and with it a new
    // salt.
    std::function<Bytes(const Fixture&)> blob;
  };
  const Case cases[] = {
      {"decrypts to another image",
       [](const Fixture& f) { return encrypt_bytes(test::bytes_of("something else"), f.key, f.salt); }},
      {"written under another key", [](const Fixture& f) { return encrypt_bytes(f.image, key_from(0x22), f.salt); }},
      {"tag damaged",
       [](const Fixture& f) {
         Bytes blob = encrypt_bytes(f.image, f.key, f.salt);
         blob.back() ^= 0x01;
         return blob;
       }},
      {"truncated",
       [](const Fixture& f) {
         Bytes blob = encrypt_bytes(f.image, f.key, f.salt);
         blob.resize(40);
         return blob;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    const auto before = snapshot(f.dir);
    test::LogCapture log;
    try {
      write_enc(f.db, c.blob(f), f.key, f.image);
      ADD_FAILURE() << "write_enc accepted a file that does not round-trip";
    } catch (const IntegrityCheckFailed& e) {
      EXPECT_STREQ(e.what(), "Integrity check failed on the new encrypted file; the previous snapshot was kept.");
    }
    const auto after = snapshot(f.dir);
    EXPECT_EQ(after, before) << "before:\n" << describe(before) << "after:\n" << describe(after);
    // The three escaped bytes are a dash in UTF-8. Searching for a substring lets the log hold
    // other text around the message, which names the file without its folder.
    EXPECT_NE(log.text().find("[error] INTEGRITY: tmp encrypted write did not round-trip for 'accounting.db' "
                              "\xe2\x80\x94 previous snapshot left untouched"),
              std::string::npos)
        << log.text();
  }
}

// Restores a resource limit and a signal disposition when the case ends.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // A write past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Ignored, it
    // lets the write fail with EFBIG instead, so this is set before the limit is lowered.
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    // Only the soft limit is lowered. An unprivileged process could not raise the hard limit
    // again.
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() {
    // Undone in reverse order, so the signal is still ignored for as long as the low limit
    // applies.
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_handler_);
  }

 private:
  rlimit saved_{};
  void (*previous_handler_)(int) = nullptr;
};

TEST(WriteEnc, RealIoFailureRemovesTheTemporaryAndKeepsThePreviousFile) {
  struct Case {
    const char* name;
    std::function<void(Fixture&)> arrange;  // makes the failure happen for real
    bool limit_file_size;
    int error;
    const char* message_start;
  };
  // The cases fail at three different steps: writing the temporary, renaming it, and creating it
  // in the first place.
  const Case cases[] = {
      {"file size limit hit while writing", [](Fixture&) {}, true, EFBIG, "Could not write '"},
      {"rename onto a folder",
       [](Fixture& f) {
         // Swaps the previous snapshot for a folder that is not empty. Renaming a file onto a
         // folder fails with EISDIR, by which time the temporary exists and has to be removed.
         fs::remove(enc_path(f.db));
         fs::create_directory(enc_path(f.db));
         test::write_file(enc_path(f.db) / "keep", test::bytes_of("x"));
       },
       false, EISDIR, "Could not replace '"},
      {"folder missing", [](Fixture& f) { f.db = f.dir.path() / "gone" / "accounting.db"; }, false, ENOENT,
       "Could not create '"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    c.arrange(f);
    // 64 KiB is well over the 4096-byte limit set below, so the write is cut off partway.
    Bytes big_image(64 * 1024, 0x42);
    const Bytes blob = encrypt_bytes(big_image, f.key, f.salt);
    const auto before = snapshot(f.dir);
    try {
      // Declared inside the try block, so the limit is lifted during unwinding, before the handler
      // and the second snapshot run.
      std::optional<FileSizeLimit> limit;
      if (c.limit_file_size) limit.emplace(4096);
      write_enc(f.db, blob, f.key, big_image);
      ADD_FAILURE() << "write_enc reported success";
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code().value(), c.error) << e.what();
      // rfind with position 0 matches only at the start of the text. The rest of the message is
      // not compared.
      EXPECT_EQ(std::string(e.what()).rfind(c.message_start, 0), 0u) << e.what();
    }
    const auto after = snapshot(f.dir);
    EXPECT_EQ(after, before) << "before:\n" << describe(before) << "after:\n" << describe(after);
  }
}

TEST(EncryptDb, EncryptsTheFileImageAndSkipsAMissingFile) {
  test::TempDir dir;
  const fs::path db = dir.path() / "accounting.db";
  const Key key = key_from(0x33);
  const Salt salt = new_salt();

  encrypt_db(db, key, salt);
  EXPECT_TRUE(dir.listing().empty()) << "a missing database writes nothing";

  {
    // The inner scope closes the connection, so the database file is complete before encrypt_db
    // reads it.
    SQLite::Database file(db.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    file.exec("CREATE TABLE accounts(id INTEGER PRIMARY KEY, name TEXT); INSERT INTO accounts(name) VALUES('Rent')");
  }
  encrypt_db(db, key, salt);
  const std::optional<Bytes> image = decrypt_bytes(test::read_file(enc_path(db)), key);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(sqlite_integrity_bytes(*image), "ok");
  SQLite::Database copy(":memory:", SQLite::OPEN_READWRITE);
  // Loading the decrypted image into a second database and querying it shows that the row
  // survived, beyond the integrity check above.
  deserialize_into(copy, *image);
  EXPECT_EQ(copy.execAndGet("SELECT name FROM accounts").getString(), "Rent");
  EXPECT_EQ(dir.listing(), (std::vector<std::string>{"accounting.db", "accounting.db.enc"}));
}

TEST(EncryptDb, ZeroLengthFileIsAnEmptyImage) {
  test::TempDir dir;
  const fs::path db = dir.path() / "accounting.db";
  test::write_file(db, {});
  const Key key = key_from(0x44);
  encrypt_db(db, key, new_salt());
  const Bytes blob = test::read_file(enc_path(db));
  // With no plaintext the container is just header and tag, so a zero-length database still
  // produces a file, unlike a missing one.
  EXPECT_EQ(blob.size(), HEADER_BYTES + TAG_BYTES);
  const std::optional<Bytes> image = decrypt_bytes(blob, key);
  ASSERT_TRUE(image.has_value());
  EXPECT_TRUE(image->empty());
}

}  // namespace
}  // namespace quilby
