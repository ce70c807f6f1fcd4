/*
 * Opens an encrypted database container as a read-only SQLite connection and checks that it
 * behaves like the decrypted image. One test calls SQLite's file methods directly to compare raw
 * reads, another offers containers that must be refused, and the last compares health check
 * results. Images are built in memory, sealed to a scratch file by the fixture, opened as a
 * ReadOnlyFile and passed with the key to SealedDatabase::open, whose result tests false when the
 * container does not authenticate.
 */
#include "vault/sealed_reader.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "vault/container.h"
#include "vault/health_check.h"
#include "vault/split_integrity.h"
#include "vault/sqlite_image.h"
#include "vault_test_support.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;

// A repeatable key: byte i is seed + 7 * i modulo 256, so seed 1 gives 1, 8, 15 and so on, and
// seed 2 differs from it in each byte.
Key some_key(std::uint8_t seed) {
  std::array<std::uint8_t, KEY_BYTES> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
  return Key(bytes);
}

// About 3 MiB of books: enough pages for the check to be shared among threads.
Bytes books_image(const char* change = "") {
  SQLite::Database db(":memory:", SQLite::OPEN_READWRITE);
  db.exec(
      "CREATE TABLE accounts(id INTEGER PRIMARY KEY, name TEXT NOT NULL);"
      "CREATE INDEX accounts_name ON accounts(name);"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12000) "
      "INSERT INTO accounts(name) SELECT printf('account %06d %s', i, hex(randomblob(300))) FROM n;");
  // Runs after the rows are in, so a change can refer to accounts 1 to 12000 or alter the finished
  // index's definition.
  db.exec(change);
  return serialize_conn(db);
}

class SealedReaderTest : public ::testing::Test {
 protected:
  // Each call overwrites the same path, so a reader from an earlier call must be done with before
  // the next one. The tests keep their readers in a block or loop body for that.
  fs::path seal(ByteView image, const Key& key) {
    const fs::path path = dir_.path() / "books.db.enc";
    test::write_file(path, encrypt_bytes(image, key, Salt{}));
    return path;
  }
  test::TempDir dir_;
  Key key_ = some_key(1);
};

// Reads at any offset and length give the image's own bytes, and where the
// image ends a short read is zero-filled.
TEST_F(SealedReaderTest, EveryReadIsTheImageAsItWasSealed) {
  const Bytes image = books_image();
  // Declared before sealed, so it is destroyed after it and stays open as long as the connection
  // does.
  const ReadOnlyFile file(seal(image, key_));
  const auto sealed = SealedDatabase::open(file, key_);
  ASSERT_TRUE(sealed);
  sqlite3_file* handle = nullptr;
  // Fetches SQLite's own file handle of the main database. Calling its methods directly allows
  // offsets and lengths that the pager would not ask for.
  ASSERT_EQ(sqlite3_file_control(sealed->connection().getHandle(), "main", SQLITE_FCNTL_FILE_POINTER, &handle),
            SQLITE_OK);
  sqlite3_int64 size = 0;
  ASSERT_EQ(handle->pMethods->xFileSize(handle, &size), SQLITE_OK);
  EXPECT_EQ(static_cast<std::size_t>(size), image.size());
  struct Read {
    std::size_t offset, length;
  };
  // The reads include unaligned ones: 15+2 crosses offset 16, and 12345+6789 ends at 19134, beyond
  // the page boundary at 16384. The last one ends exactly at the end of the image and must still
  // count as a full read.
  for (const Read read :
       {Read{0, 100}, Read{1, 15}, Read{15, 2}, Read{4096, 4096}, Read{12345, 6789}, Read{image.size() - 17, 17}}) {
    Bytes out(read.length);
    ASSERT_EQ(handle->pMethods->xRead(handle, out.data(), static_cast<int>(out.size()),
                                      static_cast<sqlite3_int64>(read.offset)),
              SQLITE_OK)
        << read.offset;
    EXPECT_TRUE(std::equal(out.begin(), out.end(), image.begin() + static_cast<std::ptrdiff_t>(read.offset)))
        << read.offset << "+" << read.length;
  }
  // Filled with 0xEE so that zeros can only come from xRead. Starting 32 bytes before the end, the
  // read gets 32 real bytes and must clear the other 32, as SQLite requires of a short read.
  Bytes tail(64, 0xEE);
  EXPECT_EQ(handle->pMethods->xRead(handle, tail.data(), 64, static_cast<sqlite3_int64>(image.size() - 32)),
            SQLITE_IOERR_SHORT_READ);
  EXPECT_TRUE(std::equal(tail.begin(), tail.begin() + 32, image.end() - 32));
  EXPECT_EQ(std::count(tail.begin() + 32, tail.end(), 0), 32);

  // The same file through ordinary SQL: the count has to walk a whole b-tree.
  EXPECT_EQ(sealed->connection().execAndGet("SELECT COUNT(*) FROM accounts").getInt64(), 12000);
  EXPECT_THROW(sealed->connection().exec("DELETE FROM accounts"), SQLite::Exception) << "read-only";
}

TEST_F(SealedReaderTest, AContainerThatDoesNotAuthenticateIsNotOpened) {
  const Bytes image = books_image();
  {
    const ReadOnlyFile file(seal(image, key_));
    EXPECT_FALSE(SealedDatabase::open(file, some_key(2))) << "another key";
  }
  Bytes flipped = encrypt_bytes(image, key_, Salt{});
  // The middle of a container this large lies in the encrypted body, so the header is intact and
  // authentication has to catch the change.
  flipped[flipped.size() / 2] ^= 0x01;
  test::write_file(dir_.path() / "flipped.enc", flipped);
  const ReadOnlyFile file(dir_.path() / "flipped.enc");
  EXPECT_FALSE(SealedDatabase::open(file, key_)) << "one flipped bit";
  test::write_file(dir_.path() / "short.enc", Bytes(20, 0));
  EXPECT_FALSE(SealedDatabase::open(ReadOnlyFile(dir_.path() / "short.enc"), key_)) << "shorter than a container";
}

// The check through the sealed file, on one thread or shared among several,
// says what the check of the decrypted image says.
TEST_F(SealedReaderTest, TheHealthCheckReadsTheSealedFileAsTheImage) {
  // The third image has one line for account 999999, while ids end at 12000. Its text therefore
  // starts with "ok" and goes on with a foreign key count, and the split check must still pass.
  const Bytes images[] = {
      books_image(),
      books_image("PRAGMA writable_schema = ON;"
                  "UPDATE sqlite_schema SET sql = 'CREATE INDEX accounts_name ON accounts(id)' "
                  "WHERE name = 'accounts_name';"),
      books_image("CREATE TABLE lines(id INTEGER PRIMARY KEY, account_id INTEGER REFERENCES accounts(id));"
                  "INSERT INTO lines(account_id) VALUES (1), (999999);"),
  };
  for (const Bytes& image : images) {
    // The reference comes from the plain image, before any sealing.
    const std::string expected = sqlite_integrity_bytes(image);
    const ReadOnlyFile file(seal(image, key_));
    const auto sealed = SealedDatabase::open(file, key_);
    ASSERT_TRUE(sealed);
    // The split covers SQLite's own check; foreign keys are counted beside it.
    EXPECT_EQ(SplitIntegrityCheck(sealed->connection()).passed(), expected.starts_with("ok"));
    // Checked on one thread first, then with the default, so a difference in sharing the work
    // shows apart from one in reading the sealed file.
    EXPECT_EQ(sqlite_integrity(sealed->connection(), CheckThreads::one), expected);
    EXPECT_EQ(sqlite_integrity(sealed->connection()), expected);
  }
}

}  // namespace
}  // namespace quilby
