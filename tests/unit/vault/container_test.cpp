/*
 * Pins down the encrypted container format: salt, nonce, ciphertext, then tag. Stored fixtures
 * check key derivation, decryption and byte-exact encryption, and other tests build containers
 * under fixed keys and then damage or shorten them. The salt is there to derive the key from the
 * password; the decrypt functions take a finished key and do not look at it. The last test covers
 * the wiping of a moved-from key.
 */
#include "vault/container.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "vault/key_derivation.h"
#include "vault_test_support.h"

namespace quilby {
namespace {

using test::to_hex;

// key_hex is the key that the shared test password must yield with the file's own salt and these
// parameters. empty_plaintext selects an empty expected result instead of the content of
// plain.bin.
struct Vector {
  const char* file;
  ScryptParams params;
  const char* key_hex;
  bool empty_plaintext;
};

// Written by an implementation independent of OpenSSL (see the fixtures' script).
const Vector VECTORS[] = {
    {"current.db.enc", SCRYPT, "ef7814c36954d95eb5fc8674950fd9eb1cf330c2b085202db9a8d9cc91c54dea", false},
    {"legacy.db.enc", SCRYPT_LEGACY, "5554fad2265afd2fb4304aff679c7a681987745b3123134f95f40049c9964e0e", false},
    {"empty_legacy.db.enc", SCRYPT_LEGACY, "f176a50034058f226f55129090d4bde459282245c75bab9003e9f8dda80cfbe4", true},
};

// The blob must hold at least SALT_BYTES bytes; the length is not checked here.
Salt salt_of(ByteView blob) {
  Salt salt;
  std::copy_n(blob.begin(), SALT_BYTES, salt.begin());
  return salt;
}

// The nonce starts right after the salt, so the blob must cover both fields.
Nonce nonce_of(ByteView blob) {
  Nonce nonce;
  std::copy_n(blob.begin() + SALT_BYTES, NONCE_BYTES, nonce.begin());
  return nonce;
}

// Byte i is seed + 7 * i, so seed 1 starts 1, 8, 15. Two different seeds give keys that differ in
// each byte.
Key fixed_key(std::uint8_t seed) {
  std::array<std::uint8_t, KEY_BYTES> raw;
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(seed + 7 * i);
  return Key(raw);
}

TEST(Container, ReadsAndReproducesIndependentVectors) {
  const Bytes plain = test::read_file(test::vault_fixtures() / "plain.bin");
  for (const Vector& v : VECTORS) {
    SCOPED_TRACE(v.file);
    const Bytes blob = test::read_file(test::vault_fixtures() / v.file);
    const Bytes expected_plain = v.empty_plaintext ? Bytes{} : plain;

    const Key key = derive_key(test::VECTOR_PASSWORD, salt_of(blob), v.params);
    EXPECT_EQ(to_hex(key.bytes()), v.key_hex);

    const std::optional<Bytes> opened = decrypt_bytes(blob, key);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(to_hex(*opened), to_hex(expected_plain));

    // Normal encryption draws a fresh nonce, so the stored file can be reproduced byte for byte
    // only by passing in the nonce read from it.
    EXPECT_EQ(to_hex(detail::encrypt_bytes_with_nonce(expected_plain, key, salt_of(blob), nonce_of(blob))),
              to_hex(blob));
  }
}

TEST(Container, LayoutIsSaltNonceCiphertextTag) {
  const Key key = fixed_key(1);
  const Salt salt = new_salt();
  // The sizes cover empty input, both sides of a 16-byte boundary, and 1 MiB.
  for (std::size_t size : {0u, 1u, 15u, 16u, 17u, 4096u, 1u << 20}) {
    SCOPED_TRACE(size);
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(i * 31);
    const Bytes a = encrypt_bytes(data, key, salt);
    const Bytes b = encrypt_bytes(data, key, salt);
    ASSERT_EQ(a.size(), SALT_BYTES + NONCE_BYTES + size + TAG_BYTES);
    EXPECT_EQ(to_hex(ByteView(a).first(SALT_BYTES)), to_hex(salt));
    // Data, key and salt are the same for both containers, so a repeated nonce would go unnoticed
    // without this comparison.
    EXPECT_NE(to_hex(nonce_of(a)), to_hex(nonce_of(b))) << "nonce must be fresh per encryption";
    const std::optional<Bytes> opened = decrypt_bytes(a, key);
    ASSERT_TRUE(opened.has_value());
    EXPECT_TRUE(*opened == data);
  }
}

TEST(Container, AnyFlippedByteOfNonceCiphertextOrTagFails) {
  const Key key = fixed_key(2);
  const Bytes blob = encrypt_bytes(test::bytes_of("rent received, unit 4B, 1,200.00"), key, new_salt());
  // Starts after the salt, because a changed salt does not make decryption fail when the key is
  // given directly.
  for (std::size_t pos = SALT_BYTES; pos < blob.size(); ++pos) {
    // Low bit, high bit and all bits. None of the masks is zero, so the byte really changes each
    // time.
    for (std::uint8_t mask : {0x01, 0x80, 0xFF}) {
      Bytes tampered = blob;
      tampered[pos] ^= mask;
      EXPECT_FALSE(decrypt_bytes(tampered, key).has_value())
          << "byte " << pos << " ^ " << int(mask) << " of " << blob.size() << " still authenticated: "
          << to_hex(tampered);
    }
  }
}

TEST(Container, OpenedInPlaceOnlyWhenItAuthenticates) {
  const Key key = fixed_key(7);
  const Bytes plain = test::bytes_of("deposit held for unit 2");
  Bytes blob;
  encrypt_into(plain, key, new_salt(), blob);
  // Copied before blob is opened, because opening overwrites the ciphertext with the plaintext.
  Bytes tampered = blob;
  tampered.back() ^= 0x01;

  ASSERT_TRUE(decrypt_in_place(blob, key));
  EXPECT_EQ(to_hex(body_of(blob)), to_hex(plain));
  EXPECT_FALSE(decrypt_in_place(tampered, key));
  // A failure here leaves zeros over the length of the plaintext. This differs from
  // open_container_file, which has to bring the ciphertext back for the next key.
  EXPECT_EQ(to_hex(body_of(tampered)), to_hex(Bytes(plain.size(), 0))) << "unauthenticated plaintext is wiped";
}

TEST(Container, SaltFieldIsNotReadWhenDecrypting) {
  const Key key = fixed_key(3);
  Bytes blob = encrypt_bytes(test::bytes_of("ledger"), key, new_salt());
  for (std::size_t pos = 0; pos < SALT_BYTES; ++pos) blob[pos] ^= 0x5A;
  const std::optional<Bytes> opened = decrypt_bytes(blob, key);
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(to_hex(*opened), to_hex(test::bytes_of("ledger")));
}

TEST(Container, EveryTruncationAndAWrongKeyFail) {
  const Key key = fixed_key(4);
  const Bytes blob = encrypt_bytes(test::bytes_of("short"), key, new_salt());
  // Runs from the empty view up to one byte short of the whole, so it includes lengths that end
  // inside the salt, the nonce and the tag.
  for (std::size_t length = 0; length < blob.size(); ++length) {
    EXPECT_FALSE(decrypt_bytes(ByteView(blob).first(length), key).has_value()) << "length " << length;
  }
  EXPECT_FALSE(decrypt_bytes(blob, fixed_key(5)).has_value());
}

TEST(Container, EncPathAndSaltOfTheFileOnDisk) {
  // The suffix is added to the full file name and does not replace the extension.
  EXPECT_EQ(enc_path("accounting.db"), std::filesystem::path("accounting.db.enc"));
  EXPECT_EQ(enc_path("/data/co 2.db"), std::filesystem::path("/data/co 2.db.enc"));

  test::TempDir dir;
  const std::filesystem::path db = dir.path() / "accounting.db";
  EXPECT_FALSE(read_salt_from_enc(db).has_value()) << "missing file";

  const Salt salt = new_salt();
  test::write_file(enc_path(db), encrypt_bytes({}, fixed_key(6), salt));
  const std::optional<Salt> read = read_salt_from_enc(db);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(to_hex(*read), to_hex(salt));

  test::write_file(enc_path(db), ByteView(salt).first(SALT_BYTES - 1));
  EXPECT_FALSE(read_salt_from_enc(db).has_value()) << "file shorter than a salt";
}

TEST(Key, MovedFromKeyIsWiped) {
  Key source = fixed_key(9);
  const std::string before = to_hex(source.bytes());
  Key target = std::move(source);
  EXPECT_EQ(to_hex(target.bytes()), before);
  // Reading the moved-from key is intended: it must still have its full length, now all zero,
  // which is two hex digits per byte.
  EXPECT_EQ(to_hex(source.bytes()), std::string(2 * KEY_BYTES, '0'));
}

}  // namespace
}  // namespace quilby
