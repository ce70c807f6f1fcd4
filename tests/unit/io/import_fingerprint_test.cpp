/*
 * Pins the two steps that identify an imported row: fingerprint_basis joins its fields into a
 * text, and FingerprintCounter turns that text into a hash that also depends on how often the
 * counter has seen it.
 */
#include <gtest/gtest.h>

#include <string>

#include "io/import_fingerprint.h"

namespace quilby {
namespace {

ImportRow home_depot_check() {
  ImportRow row;
  row.type = "Check";
  row.date = "01/05/2024";  // the basis takes the canonical date given beside the row
  row.num = "1001";
  row.name = "HOME DEPOT";
  row.account = "Repairs";
  row.split = "Checking";
  row.amount = -4510;
  return row;
}

// Books imported before keep these fingerprints: they must never change.
TEST(ImportFingerprint, ReproducesStoredTextsToTheCharacter) {
  // The amount enters without its sign: -4510 becomes 4510. The account id 3 does not appear in
  // this form.
  const std::string basis = fingerprint_basis(home_depot_check(), "2024-01-05", 3);
  EXPECT_EQ(basis, "Check|2024-01-05|1001|HOME DEPOT|Repairs|Checking|4510");
  FingerprintCounter counter;
  EXPECT_EQ(counter.next(basis), "9dc715011af128080b9c87251428894942b364228ef776b7dca1fe4fb607de32");
  EXPECT_EQ(counter.next(basis), "375debfaf3a14ca979c29ea44fe66ea55cb96eafa1550f86713e162fa96ccd0a")
      << "a second identical row is a second movement";

  ImportRow ofx = home_depot_check();
  ofx.split = "Checking ...6789";
  ofx.fitid = "2024010501";
  const std::string ofx_basis = fingerprint_basis(ofx, "2024-01-05", 7);
  // With a statement id, the basis holds just the account id, the split label and that id, so date
  // and amount no longer matter.
  EXPECT_EQ(ofx_basis, "ofx:7:Checking ...6789:2024010501");
  EXPECT_EQ(FingerprintCounter().next(ofx_basis), "242cdcf2c9c723d0084784e97cff63e4dc02af16585923d82b059eefd13ace51");

  ofx.fitid = "";
  EXPECT_EQ(fingerprint_basis(ofx, "2024-01-05", 7), "Check|2024-01-05|1001|HOME DEPOT|Repairs|Checking ...6789|4510")
      << "an empty statement id falls back to the row's own fields";
}

}  // namespace
}  // namespace quilby
