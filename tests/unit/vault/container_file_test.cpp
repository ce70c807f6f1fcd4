/*
 * Checks reading a container file into memory and decrypting it in the same buffer. A failed key
 * must give the ciphertext back, so that another key can be tried without reading the file again.
 * The id taken from the loaded file must also agree with the one taken straight from disk.
 */
#include "vault/container_file.h"

#include <gtest/gtest.h>

#include "vault/key_derivation.h"
#include "vault_test_support.h"

namespace quilby {
namespace {

using test::to_hex;

Key key_of(std::uint8_t fill) {
  Key key;
  std::fill(key.writable_bytes().begin(), key.writable_bytes().end(), fill);
  return key;
}

// A key that fails leaves the ciphertext as it was, so the next key (the
// legacy set's) is tried on the very same buffer.
TEST(ContainerFile, OpensInPlaceAndAFailedKeyLeavesTheCiphertext) {
  struct Case {
    const char* name;
    std::size_t flip;  // byte of the file flipped; npos: none
    bool opens;
  };
  const Bytes plain = test::bytes_of("rent roll for the year, unit 1 to unit 12");
  const Key key = key_of(9);
  const Bytes blob = encrypt_bytes(plain, key, new_salt());
  // The offsets follow the layout of salt, nonce, ciphertext and tag: HEADER_BYTES + 3 is the
  // fourth ciphertext byte, SALT_BYTES + 1 the second nonce byte, and the last byte of the blob
  // belongs to the tag.
  const Case cases[] = {
      {"intact", std::string::npos, true},
      {"ciphertext flipped", HEADER_BYTES + 3, false},
      {"tag flipped", blob.size() - 1, false},
      {"nonce flipped", SALT_BYTES + 1, false},
  };
  test::TempDir dir;
  const auto path = dir.path() / "books.db.enc";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes written = blob;
    if (c.flip != std::string::npos) written[c.flip] ^= 0x01;
    test::write_file(path, written);
    std::optional<ContainerFile> file = read_container_file(path);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->id().size, written.size());

    // The wrong key goes first on purpose. If it left the buffer changed, the right key below
    // would fail even in the intact case.
    EXPECT_FALSE(open_container_file(*file, key_of(1)));
    EXPECT_EQ(to_hex(file->body.view()), to_hex(body_of(written))) << "the ciphertext is back";
    EXPECT_EQ(open_container_file(*file, key), c.opens);
    EXPECT_EQ(to_hex(file->body.view()), to_hex(c.opens ? ByteView(plain) : body_of(written)));
  }
}

TEST(ContainerFile, IdNamesTheContainerAndShortFilesOpenUnderNoKey) {
  const Key key = key_of(4);
  test::TempDir dir;
  const auto path = dir.path() / "books.db.enc";
  // An empty plaintext gives the shortest valid container, just header and tag.
  test::write_file(path, encrypt_bytes({}, key, new_salt()));
  std::optional<ContainerFile> empty = read_container_file(path);
  ASSERT_TRUE(empty.has_value());
  ASSERT_TRUE(open_container_file(*empty, key));
  EXPECT_EQ(empty->body.size(), 0u);
  // The id still matches after the body was decrypted, so opening must not alter the fields it is
  // built from.
  EXPECT_EQ(container_id_of(ReadOnlyFile(path)), empty->id());

  test::write_file(path, encrypt_bytes({}, key, new_salt()));
  EXPECT_NE(container_id_of(ReadOnlyFile(path)), empty->id()) << "a fresh nonce names another container";

  const Bytes shortest = test::read_file(path);
  // One byte less can no longer hold a header and a tag, so both readers return nothing instead of
  // a partial result.
  test::write_file(path, ByteView(shortest).first(shortest.size() - 1));
  EXPECT_FALSE(read_container_file(path).has_value());
  EXPECT_FALSE(container_id_of(ReadOnlyFile(path)).has_value());
}

}  // namespace
}  // namespace quilby
