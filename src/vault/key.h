#pragma once
// Key material of a company: the 32-byte key, which wipes itself when it goes
// away and offers no way to be printed, and the 16-byte salt it came from.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace quilby {

inline constexpr std::size_t KEY_BYTES = 32;
inline constexpr std::size_t SALT_BYTES = 16;

using Salt = std::array<std::uint8_t, SALT_BYTES>;

class Key {
 public:
  Key() = default;  // all zero until filled
  explicit Key(std::span<const std::uint8_t, KEY_BYTES> bytes);
  Key(const Key& other) = default;
  Key& operator=(const Key& other) = default;
  // A moved-from key is wiped, so no second live copy is left behind.
  Key(Key&& other) noexcept;
  Key& operator=(Key&& other) noexcept;
  ~Key();

  std::span<const std::uint8_t, KEY_BYTES> bytes() const { return bytes_; }
  std::span<std::uint8_t, KEY_BYTES> writable_bytes() { return bytes_; }

 private:
  void wipe() noexcept;
  std::array<std::uint8_t, KEY_BYTES> bytes_{};
};

// Fills `out` from the secure random source; throws std::runtime_error when it
// cannot.
void fill_random(std::span<std::uint8_t> out);
// `bytes` random bytes as lower-case hex, for unique file names.
std::string random_hex(std::size_t bytes);

// A fresh salt for a newly set password.
Salt new_salt();

}  // namespace quilby
