// The fingerprint an imported entry carries in `transactions.import_fp`, so
// that a file imported again is recognised row by row. Existing books store
// these texts: the formats must never change. Pure functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "io/import_row.h"

namespace quilby {

// "ofx:{bank id}:{split}:{fitid}" for a row with a statement id; otherwise
// type|date|num|name|account|split|{magnitude in cents}. `date` is canonical.
std::string fingerprint_basis(const ImportRow& row, std::string_view date, std::int64_t bank_account_id);

// Lower-case hex SHA-256 of the UTF-8 text.
std::string sha256_hex(std::string_view text);

// Numbers the rows of one request that share a basis, from 1 in row order,
// so two identical movements in one file get two fingerprints.
class FingerprintCounter {
 public:
  // sha256_hex of "{basis}|occ{n}" for the n-th row with this basis.
  std::string next(const std::string& basis);

 private:
  std::unordered_map<std::string, int> seen_;
};

}  // namespace quilby
