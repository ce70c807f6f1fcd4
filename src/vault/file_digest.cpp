/*
 * Streams the file through one OpenSSL digest context in pieces of up to 1 MiB, so memory use does
 * not grow with the file.
 */
#include "vault/file_digest.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace quilby {

std::string sha256_hex(const ReadOnlyFile& file) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) throw std::runtime_error("SHA-256 is unavailable");
  std::vector<std::uint8_t> buffer(1 << 20);
  for (std::uint64_t at = 0;;) {
    const std::size_t n = file.read_at(at, buffer);
    if (n == 0) break;
    EVP_DigestUpdate(ctx.get(), buffer.data(), n);
    at += n;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(ctx.get(), digest, &length);
  static constexpr char hex[] = "0123456789abcdef";
  std::string text;
  // High nibble first, two digits to a byte: 0x3f gives 3 and 15, hence "3f", and 0x05 keeps its
  // leading zero as "05".
  for (unsigned int i = 0; i < length; ++i) text += {hex[digest[i] >> 4], hex[digest[i] & 15]};
  return text;
}

}  // namespace quilby
