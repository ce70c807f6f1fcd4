/*
 * Checks how a password and a salt become the key of a sealed container, and how a container under
 * the legacy parameter set moves to the current one. The fixture containers are opened through
 * derive_key_any from bytes and through derive_key_for_file from disk, and both must agree. The
 * upgrade tests pass upgrade_kdf a callback that receives the new key: one rewrites the file with
 * it, the other throws to show that the failure goes no further than the log.
 */
#include "vault/key_derivation.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "vault/container.h"
#include "vault/durable_file.h"
#include "vault_test_support.h"

namespace quilby {
namespace {

using test::to_hex;

// The salt is the first field of a container. The copy does not check the length, so the blob must
// hold at least SALT_BYTES.
Salt salt_of(ByteView blob) {
  Salt salt;
  std::copy_n(blob.begin(), SALT_BYTES, salt.begin());
  return salt;
}

TEST(DeriveKeyAny, TriesCurrentThenLegacySet) {
  struct Case {
    const char* name;
    const char* file;
    std::string password;
    bool change_salt;
    bool opens;
    bool is_current;
  };
  // is_current tells the two sets apart when a key is found, and is false when none opens the
  // container.
  const Case cases[] = {
      {"current set, right password", "current.db.enc", test::VECTOR_PASSWORD, false, true, true},
      {"legacy set, right password", "legacy.db.enc", test::VECTOR_PASSWORD, false, true, false},
      {"wrong password", "current.db.enc", "Tr0ub4dor&3 Grusse", false, false, false},
      {"salt field changed", "current.db.enc", test::VECTOR_PASSWORD, true, false, false},
  };
  test::TempDir dir;
  const std::filesystem::path db = dir.path() / "books.db";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes blob = test::read_file(test::vault_fixtures() / c.file);
    // Changed before salt_of reads it, so derivation sees the altered salt too. The right password
    // then gives another key, and neither set opens the file.
    if (c.change_salt) blob[3] ^= 0x01;
    const KeyMatch match = derive_key_any(c.password, salt_of(blob), blob);
    EXPECT_EQ(match.key.has_value(), c.opens);
    EXPECT_EQ(match.is_current, c.is_current);
    if (match.key) {
      // Proves that the returned key really opens the container instead of trusting the flag.
      EXPECT_TRUE(decrypt_bytes(blob, *match.key).has_value());
    }

    // The same from the file, opened where it is read.
    test::write_file(enc_path(db), blob);
    // The function is given the path of the working file, though just the container beside it
    // exists; each case overwrites the one before.
    const FileKeyMatch from_file = derive_key_for_file(c.password, db);
    EXPECT_EQ(from_file.key.has_value(), c.opens);
    EXPECT_EQ(from_file.is_current, c.is_current);
    if (from_file.key) {
      EXPECT_EQ(from_file.salt, salt_of(blob));
      // An assertion that stops the test, since the next line dereferences the opened content.
      ASSERT_TRUE(from_file.opened.has_value());
      EXPECT_EQ(to_hex(from_file.opened->body.view()), to_hex(*decrypt_bytes(blob, *from_file.key)));
    }
  }
}

TEST(UpgradeKdf, LegacyFileIsRewrittenUnderTheCurrentSetOnly) {
  test::TempDir dir;
  const std::filesystem::path db = dir.path() / "accounting.db";
  std::filesystem::copy_file(test::vault_fixtures() / "legacy.db.enc", enc_path(db));

  // Unlock as the unlock page does: salt from the file, every set tried.
  const Bytes legacy_blob = test::read_file(enc_path(db));
  const Salt salt = *read_salt_from_enc(db);
  KeyMatch unlocked = derive_key_any(test::VECTOR_PASSWORD, salt, legacy_blob);
  ASSERT_TRUE(unlocked.key.has_value());
  // Guards the fixture: if it were already under the current set, the rest of the test would prove
  // nothing.
  ASSERT_FALSE(unlocked.is_current);
  // Kept apart from active, which the callback overwrites, so that the old key can be tried on the
  // new file.
  const Key legacy_key = *unlocked.key;
  const Bytes image = *decrypt_bytes(legacy_blob, legacy_key);

  Key active = legacy_key;
  upgrade_kdf(test::VECTOR_PASSWORD, salt, [&](Key&& key) {
    // The new key must be in place before the next line, which encrypts with active. The salt is
    // reused, so a later unlock can still read it from the file.
    active = std::move(key);
    write_enc(db, encrypt_bytes(image, active, salt), active, image);
  });

  const Bytes upgraded = test::read_file(enc_path(db));
  EXPECT_EQ(to_hex(ByteView(upgraded).first(SALT_BYTES)), to_hex(salt)) << "the salt stays";
  // Deriving independently with SCRYPT shows which set the callback's key came from, not merely
  // that the key changed.
  EXPECT_EQ(to_hex(active.bytes()), to_hex(derive_key(test::VECTOR_PASSWORD, salt, SCRYPT).bytes()));
  EXPECT_FALSE(decrypt_bytes(upgraded, legacy_key).has_value()) << "legacy key must no longer open it";
  const KeyMatch reopened = derive_key_any(test::VECTOR_PASSWORD, salt, upgraded);
  ASSERT_TRUE(reopened.key.has_value());
  EXPECT_TRUE(reopened.is_current);
  EXPECT_EQ(to_hex(*decrypt_bytes(upgraded, *reopened.key)), to_hex(image));
}

TEST(UpgradeKdf, FailureIsSwallowedAndLogsNoSecret) {
  test::LogCapture log;
  std::string handed_key;
  // There is no try block here: an exception leaving upgrade_kdf would fail the test. The key is
  // noted before the throw so that the log can be searched for it.
  upgrade_kdf(test::VECTOR_PASSWORD, Salt{}, [&](Key&& key) {
    handed_key = to_hex(key.bytes());
    throw std::runtime_error("disk full");
  });
  const std::string text = log.text();
  EXPECT_NE(text.find("Key derivation upgrade failed; the company stays open: disk full"), std::string::npos)
      << text;
  EXPECT_EQ(text.find(test::VECTOR_PASSWORD), std::string::npos) << text;
  // This also fails if the callback never ran, because searching for an empty handed_key finds a
  // match at position 0.
  EXPECT_EQ(text.find(handed_key), std::string::npos) << text;
}

}  // namespace
}  // namespace quilby
