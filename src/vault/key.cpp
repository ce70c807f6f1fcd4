/*
 * Stores key bytes in a fixed array that is wiped on destruction and on being moved from, and
 * draws random bytes from OpenSSL for salts and hex names. Each copy of a key wipes only itself.
 */
#include "vault/key.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <vector>

namespace quilby {

Key::Key(std::span<const std::uint8_t, KEY_BYTES> bytes) {
  std::copy(bytes.begin(), bytes.end(), bytes_.begin());
}

Key::Key(Key&& other) noexcept : bytes_(other.bytes_) { other.wipe(); }

Key& Key::operator=(Key&& other) noexcept {
  // Without this test a self-move would wipe the key.
  if (this != &other) {
    bytes_ = other.bytes_;
    other.wipe();
  }
  return *this;
}

Key::~Key() { wipe(); }

// A plain memset on a dying object could be optimised away; OPENSSL_cleanse is not.
void Key::wipe() noexcept { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }

void fill_random(std::span<std::uint8_t> out) {
  while (!out.empty()) {
    const std::size_t chunk = std::min<std::size_t>(out.size(), INT_MAX);
    if (RAND_bytes(out.data(), static_cast<int>(chunk)) != 1) {
      throw std::runtime_error("The secure random source failed");
    }
    out = out.subspan(chunk);
  }
}

std::string random_hex(std::size_t bytes) {
  std::vector<std::uint8_t> raw(bytes);
  fill_random(raw);
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : raw) {
    // High half first: 0x3f becomes "3f", so 16 bytes give 32 characters.
    out += HEX[b >> 4];
    out += HEX[b & 0xF];
  }
  return out;
}

Salt new_salt() {
  Salt salt;
  fill_random(salt);
  return salt;
}

}  // namespace quilby
