/*
 * Checks that a stored check record is accepted only for the container id and key it was made
 * from, and that a damaged record counts as no record. The test writes one record, varies the id
 * and key against it, then rewrites the record file with damaged content.
 */
#include "vault/check_record.h"

#include <gtest/gtest.h>

#include "vault_test_support.h"

namespace quilby {
namespace {

Key key_of(std::uint8_t fill) {
  Key key;
  std::fill(key.writable_bytes().begin(), key.writable_bytes().end(), fill);
  return key;
}

// The tag bytes are one higher than the nonce bytes, so the two fields never hold the same value:
// fill 1 gives a nonce of 1s and a tag of 2s.
ContainerId id_of(std::uint8_t fill, std::uint64_t size) {
  ContainerId id;
  id.nonce.fill(fill);
  id.tag.fill(static_cast<std::uint8_t>(fill + 1));
  id.size = size;
  return id;
}

TEST(CheckRecord, MatchesOnlyTheContainerAndKeyItWasMadeFor) {
  test::TempDir dir;
  const auto db = dir.path() / "books.db";
  const Key key = key_of(7);
  const ContainerId checked = id_of(1, 4096);
  EXPECT_FALSE(check_on_record(db, checked, key)) << "no record yet";
  record_check(db, checked, key);
  ASSERT_TRUE(std::filesystem::exists(check_record_path(db)));

  ContainerId other_tag = checked;
  other_tag.tag[5] ^= 0x01;
  struct Case {
    const char* name;
    ContainerId id;
    Key key;
    bool matches;
  };
  const Case cases[] = {
      {"the checked container", checked, key, true},
      {"another nonce", id_of(2, 4096), key, false},
      {"another tag", other_tag, key, false},
      {"another size", id_of(1, 4097), key, false},
      {"another key", checked, key_of(8), false},
  };
  for (const Case& c : cases) EXPECT_EQ(check_on_record(db, c.id, c.key), c.matches) << c.name;

  const Bytes record = test::read_file(check_record_path(db));
  Bytes altered = record;
  altered[0] ^= 0x01;
  // The id and key are the pair that matched above, so only the damage can explain the refusal:
  // one flipped bit, a missing last byte, and an empty file.
  for (const Bytes& damaged : {altered, Bytes(record.begin(), record.end() - 1), Bytes()}) {
    test::write_file(check_record_path(db), damaged);
    EXPECT_FALSE(check_on_record(db, checked, key)) << "damaged record of " << damaged.size() << " bytes";
  }
}

}  // namespace
}  // namespace quilby
