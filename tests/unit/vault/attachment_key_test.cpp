/*
 * Checks the key for attachments, which is kept as a row in the company's own database.
 * attachment_key creates it on first use and returns the stored one afterwards, while
 * find_attachment_key only looks. The tests follow the key through repeated calls, a copy of the
 * database image and a damaged row.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>

#include "vault/attachment_key.h"
#include "vault/container.h"
#include "vault/sqlite_image.h"

namespace quilby {
namespace {

bool same(const Key& a, const Key& b) { return std::ranges::equal(a.bytes(), b.bytes()); }

SQLite::Database fresh_db() { return SQLite::Database(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE); }

TEST(AttachmentKey, IsDrawnOnceAndThenFoundAgain) {
  SQLite::Database db = fresh_db();
  // Has to run before the first attachment_key call, which creates the table.
  EXPECT_FALSE(find_attachment_key(db).has_value());
  EXPECT_FALSE(db.tableExists("attachment_key")) << "looking must write nothing";

  const Key first = attachment_key(db);
  EXPECT_FALSE(std::ranges::all_of(first.bytes(), [](std::uint8_t b) { return b == 0; }));
  EXPECT_TRUE(same(attachment_key(db), first));
  const std::optional<Key> found = find_attachment_key(db);
  ASSERT_TRUE(found.has_value());
  EXPECT_TRUE(same(*found, first));
  // One row shows that the second attachment_key call read the key instead of adding another.
  EXPECT_EQ(db.execAndGet("SELECT count(*) FROM attachment_key").getInt(), 1);

  SQLite::Database other = fresh_db();
  EXPECT_FALSE(same(attachment_key(other), first)) << "every company draws its own key";
}

// The key travels inside the database image, which is all a password change
// re-encrypts: a receipt stored before it opens with the key read afterwards.
TEST(AttachmentKey, TravelsWithTheDatabaseImage) {
  SQLite::Database db = fresh_db();
  const Key key = attachment_key(db);
  const Bytes receipt = {'r', 'e', 'c', 'e', 'i', 'p', 't'};
  const Bytes stored = encrypt_bytes(receipt, key, Salt{});

  SQLite::Database reopened = fresh_db();
  // Only the image passes from one connection to the other, so the key found in reopened must have
  // come with it.
  deserialize_into(reopened, serialize_conn(db));
  const std::optional<Key> found = find_attachment_key(reopened);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(decrypt_bytes(stored, *found), std::optional<Bytes>(receipt));
}

TEST(AttachmentKey, ADamagedStoredKeyIsAnErrorNotANewKey) {
  SQLite::Database db = fresh_db();
  attachment_key(db);
  // Switches off CHECK constraints on this connection so that a key of two bytes can be stored at
  // all. Both functions must then throw, because drawing a new key would leave the attachments
  // encrypted with the old one unreadable.
  db.exec("PRAGMA ignore_check_constraints = ON");
  db.exec("UPDATE attachment_key SET key = x'0011'");
  EXPECT_THROW(find_attachment_key(db), std::runtime_error);
  EXPECT_THROW(attachment_key(db), std::runtime_error);
}

}  // namespace
}  // namespace quilby
