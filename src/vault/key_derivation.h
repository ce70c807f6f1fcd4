#pragma once
// The company key from its password: scrypt with the current parameter set,
// trying a password against a container under every known set, and re-keying
// a company found under the legacy one. Safe from any thread; each current-set
// derivation takes noticeable time and 128 MiB of memory.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "vault/bytes.h"
#include "vault/container_file.h"
#include "vault/key.h"

namespace quilby {

struct ScryptParams {
  std::uint64_t n;
  std::uint32_t r;
  std::uint32_t p;
};

inline constexpr ScryptParams SCRYPT{131072, 8, 1};
inline constexpr ScryptParams SCRYPT_LEGACY{16384, 8, 1};

// Above the 128 * r * N bytes of the current set plus OpenSSL's own buffers.
inline constexpr std::uint64_t SCRYPT_MAXMEM = std::uint64_t{256} << 20;

// scrypt(password as UTF-8, salt, N, r, p, 32 bytes). Throws std::runtime_error
// when the derivation itself fails (out of memory).
Key derive_key(std::string_view password, const Salt& salt, const ScryptParams& params = SCRYPT);

struct KeyMatch {
  std::optional<Key> key;  // nothing: wrong password or damaged file, not told apart
  bool is_current = false;  // the key came from SCRYPT, not SCRYPT_LEGACY
  std::optional<Bytes> image;  // the blob decrypted under the key, so that no one decrypts it twice
};

// Tries SCRYPT, then SCRYPT_LEGACY: the first key that authenticates the
// whole of `blob` wins. A wrong password costs one derivation per set.
KeyMatch derive_key_any(std::string_view password, const Salt& salt, ByteView blob);

struct FileKeyMatch {
  std::optional<Key> key;  // nothing: wrong password, damaged or unreadable file
  bool is_current = false;
  Salt salt{};  // the salt the key was derived from
  std::optional<ContainerFile> opened;  // the file's container, opened under the key
};

// derive_key_any for the company's `<db>.enc`: each key is derived from the
// salt before the file is read whole, so scrypt's working memory is given back
// before the container's is taken, and the container is opened where it was read.
FileKeyMatch derive_key_for_file(std::string_view password, const std::filesystem::path& db_path);

// Re-keys an unlocked company found under the legacy set: derives the key again
// from the same password and salt with SCRYPT and hands it to `rekey`, which
// makes it the in-memory key and persists the company. Failures of either step
// are logged without secrets and swallowed: the unlock stands.
void upgrade_kdf(std::string_view password, const Salt& salt,
                 const std::function<void(Key&&)>& rekey) noexcept;

}  // namespace quilby
