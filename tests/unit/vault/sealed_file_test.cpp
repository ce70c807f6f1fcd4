// A working file sealed piece by piece into `<db>.enc`, and the snapshot put
// back over a working file after a failed request.
#include "vault/sealed_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "vault/container.h"
#include "vault/durable_file.h"
#include "vault/snapshot_restore.h"
#include "storage_faults.h"
#include "vault_test_support.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;
using test::to_hex;

// The size of one piece as the cases below count it; their sizes and offsets are chosen around its
// multiples.
constexpr std::size_t MIB = std::size_t{1} << 20;

// Random content makes a lost, repeated or swapped piece show up in a comparison, which a constant
// fill would hide.
Bytes random_bytes(std::size_t size) {
  Bytes out(size);
  fill_random(std::span<std::uint8_t>(out));
  return out;
}

Key random_key() {
  Key key;
  fill_random(key.writable_bytes());
  return key;
}

// Read through stat to get the nanoseconds as a timespec. If stat fails, the test records it and
// the zeroed time is returned.
timespec modified_time(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mtim;
}

// A scratch folder with a working file and an older, valid container beside it, as left by an
// earlier seal. Members are initialised in the order declared, and later ones use earlier ones: db
// needs dir, and previous needs key and salt. Keep that order when adding fields.
struct Books {
  test::TempDir dir;
  fs::path db = dir.path() / "books.db";
  Key key = random_key();
  Salt salt = new_salt();
  Bytes previous = encrypt_bytes(test::bytes_of("the previous snapshot"), key, salt);

  explicit Books(ByteView working) {
    test::write_file(db, working);
    test::write_file(enc_path(db), previous);
  }
};

// The sizes sit on the edges of a piece: MIB + 1 leaves a second piece of a single byte, and 3 *
// MIB + 12345 gives three full pieces and a tail of 12345.
TEST(SealFileVerified, FilesOfEveryShapeOfPieceDecryptToTheirBytes) {
  // One byte, a page, exactly one piece, one byte into the second, and a tail.
  for (const std::size_t size : {std::size_t{1}, std::size_t{4096}, MIB, MIB + 1, 3 * MIB + 12345}) {
    SCOPED_TRACE(size);
    const Bytes working = random_bytes(size);
    Books books(working);
    seal_file_verified(books.db, books.key, books.salt);
    const Bytes blob = test::read_file(enc_path(books.db));
    EXPECT_EQ(to_hex(ByteView(blob).first(SALT_BYTES)), to_hex(books.salt));
    // decrypt_bytes takes the container as a whole, so sealing in pieces has to produce the same
    // format as encrypt_bytes.
    const std::optional<Bytes> image = decrypt_bytes(blob, books.key);
    ASSERT_TRUE(image.has_value());
    EXPECT_TRUE(*image == working);
    EXPECT_EQ(books.dir.listing(), (std::vector<std::string>{"books.db", "books.db.enc"}));
  }
}

TEST(SealFileVerified, AFailedWriteKeepsThePreviousFileAndLeavesNoTemporary) {
  struct Case {
    const char* name;
    std::function<void(Books&)> arrange;
    std::uintmax_t file_size_limit;  // 0: none
    int error;
    const char* message_start;
  };
  // The limit lets two pieces of the 4 MiB file through and stops the third. In the other case all
  // the data can be written and the rename fails, since a file cannot replace a directory.
  const Case cases[] = {
      {"file size limit hit in the third piece", [](Books&) {}, 2 * MIB + 100, EFBIG, "Could not write '"},
      {"rename onto a folder",
       [](Books& b) {
         fs::remove(enc_path(b.db));
         fs::create_directory(enc_path(b.db));
       },
       0, EISDIR, "Could not replace '"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes working = random_bytes(4 * MIB);
    Books books(working);
    c.arrange(books);
    // Taken after arrange, so the folder that a case puts in place of the container belongs to the
    // expected state.
    const std::vector<std::string> before = books.dir.listing();
    try {
      // Set after the 4 MiB working file was written, which would itself exceed the limit. It is
      // destroyed on leaving the try block, before the handler runs.
      std::optional<test::FileSizeLimit> limit;
      if (c.file_size_limit) limit.emplace(c.file_size_limit);
      seal_file_verified(books.db, books.key, books.salt);
      ADD_FAILURE() << "the seal reported success";
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code().value(), c.error) << e.what();
      // rfind with position 0 can match just at the start, so this tests the prefix and leaves the
      // path in the message free.
      EXPECT_EQ(std::string(e.what()).rfind(c.message_start, 0), 0u) << e.what();
    }
    EXPECT_EQ(books.dir.listing(), before);
    // In the rename case a directory stands here and has no bytes to compare; the listing above
    // covers it.
    if (fs::is_regular_file(enc_path(books.db))) {
      EXPECT_EQ(to_hex(test::read_file(enc_path(books.db))), to_hex(books.previous));
    }
  }
}

TEST(RestoreWorkingFile, PutsTheSnapshotBackExactlyWithTheTimeItHad) {
  const Bytes image = random_bytes(2 * MIB + 77);
  struct Case {
    const char* name;
    Bytes working;
  };
  // The three cases need different work: cutting off 3 * 4096 surplus bytes, extending a file of
  // 4096 bytes, and repairing a byte in the second piece where size gives no hint.
  const Case cases[] = {
      {"the request grew the file", random_bytes(image.size() + 3 * 4096)},
      {"the request shrank the file", random_bytes(4096)},
      {"the request changed one byte", [&] {
         Bytes changed = image;
         changed[MIB + 5] ^= 1;
         return changed;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Books books(c.working);
    // Replaces the container that Books wrote, so the snapshot to restore is this image.
    test::write_file(enc_path(books.db), encrypt_bytes(image, books.key, books.salt));
    // A time in the past with odd nanoseconds: neither the time of writing nor a value rounded to
    // seconds would match it.
    const timespec before{1'700'000'000, 123'456'789};
    restore_working_file(books.db, books.key, before);
    EXPECT_TRUE(test::read_file(books.db) == image);
    const timespec after = modified_time(books.db);
    EXPECT_EQ(after.tv_sec, before.tv_sec);
    EXPECT_EQ(after.tv_nsec, before.tv_nsec);
    EXPECT_EQ(books.dir.listing(), (std::vector<std::string>{"books.db", "books.db.enc"}));
  }
}

TEST(RestoreWorkingFile, AContainerThatDoesNotAuthenticateLeavesTheFileUntouched) {
  const Bytes image = random_bytes(64 * 1024);
  struct Case {
    const char* name;
    // A function rather than ready bytes, because the key and salt exist only once the case's
    // Books are built.
    std::function<Bytes(const Books&)> container;
  };
  const Case cases[] = {
      {"written under another key", [&](const Books& b) { return encrypt_bytes(image, random_key(), b.salt); }},
      {"one byte of the body flipped",
       [&](const Books& b) {
         Bytes blob = encrypt_bytes(image, b.key, b.salt);
         // The image has 65536 bytes, so offset 40000 lies well inside the body. A restore that
         // wrote before authenticating could already have changed the working file by then.
         blob[HEADER_BYTES + 40000] ^= 0x80;
         return blob;
       }},
      {"shorter than a header and tag", [](const Books&) { return test::bytes_of("short"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes working = random_bytes(80 * 1024);
    Books books(working);
    test::write_file(enc_path(books.db), c.container(books));
    const timespec time_before = modified_time(books.db);
    EXPECT_THROW(restore_working_file(books.db, books.key, timespec{1'700'000'000, 0}), std::runtime_error);
    EXPECT_TRUE(test::read_file(books.db) == working);
    // A restore would have set the nanoseconds to 0, the value passed above, so an unchanged value
    // shows that the time was left alone.
    EXPECT_EQ(modified_time(books.db).tv_nsec, time_before.tv_nsec);
  }
}

}  // namespace
}  // namespace quilby
