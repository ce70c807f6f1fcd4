/*
 * Builds the text that identifies an imported row and hashes it. fingerprint_basis makes the text,
 * FingerprintCounter::next adds the row's running number among equal texts, and sha256_hex turns
 * the result into hex. The numbers follow the order of calls, so rows have to be passed in file
 * order to get the same fingerprints again.
 */
#include "io/import_fingerprint.h"

#include <array>
#include <stdexcept>

#include <openssl/evp.h>

namespace quilby {

std::string fingerprint_basis(const ImportRow& row, std::string_view date, std::int64_t bank_account_id) {
  // An empty id counts as none; otherwise rows without one would share a basis.
  if (row.fitid && !row.fitid->empty()) {
    return "ofx:" + std::to_string(bank_account_id) + ":" + row.split + ":" + *row.fitid;
  }
  std::string basis = row.type;
  for (std::string_view part : {std::string_view(date), std::string_view(row.num), std::string_view(row.name),
                                std::string_view(row.account), std::string_view(row.split)}) {
    basis += '|';
    basis += part;
  }
  // Only the magnitude counts: -4510 and 4510 both end in |4510.
  return basis + "|" + std::to_string(row.amount < 0 ? -row.amount : row.amount);
}

namespace {

// The algorithm is fetched and a context made once per thread, not once per
// fingerprint: an import hashes every row.
struct Sha256 {
  EVP_MD* md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  ~Sha256() {
    EVP_MD_CTX_free(context);
    EVP_MD_free(md);
  }
};

}  // namespace

std::string sha256_hex(std::string_view text) {
  thread_local const Sha256 sha;
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  // Init starts the reused context afresh, whatever the previous call left in it.
  if (!sha.md || !sha.context || EVP_DigestInit_ex(sha.context, sha.md, nullptr) != 1 ||
      EVP_DigestUpdate(sha.context, text.data(), text.size()) != 1 ||
      EVP_DigestFinal_ex(sha.context, digest.data(), &size) != 1) {
    throw std::runtime_error("SHA-256 is not available");
  }
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (unsigned int i = 0; i < size; ++i) {
    out += HEX[digest[i] >> 4];
    out += HEX[digest[i] & 0x0F];
  }
  return out;
}

std::string FingerprintCounter::next(const std::string& basis) {
  const int n = ++seen_[basis];
  return sha256_hex(basis + "|occ" + std::to_string(n));
}

}  // namespace quilby
