#pragma once
// The encrypted container every company file, backup and receipt is stored in:
// salt (16) | nonce (12) | AES-256-GCM ciphertext | tag (16), no associated
// data, no header. Pure functions; safe from any thread.

#include <cstddef>
#include <filesystem>
#include <optional>

#include "vault/bytes.h"
#include "vault/key.h"

namespace quilby {

inline constexpr std::size_t NONCE_BYTES = 12;
inline constexpr std::size_t TAG_BYTES = 16;
inline constexpr std::size_t HEADER_BYTES = SALT_BYTES + NONCE_BYTES;

using Nonce = std::array<std::uint8_t, NONCE_BYTES>;
using Tag = std::array<std::uint8_t, TAG_BYTES>;

// `db_path` with ".enc" appended.
std::filesystem::path enc_path(const std::filesystem::path& db_path);

// The first 16 bytes of `<db>.enc`; nothing when it is missing, unreadable or
// shorter than a salt.
std::optional<Salt> read_salt_from_enc(const std::filesystem::path& db_path);

// Salt, a fresh random nonce, ciphertext and tag. Throws std::runtime_error
// only when the cipher or the random source fails.
Bytes encrypt_bytes(ByteView data, const Key& key, const Salt& salt);

// The plaintext, or nothing when the tag does not authenticate: wrong key,
// damaged, altered or truncated container. The salt field is not read; the
// caller derived `key` from it.
std::optional<Bytes> decrypt_bytes(ByteView blob, const Key& key);

// encrypt_bytes into `out`, reusing its memory.
void encrypt_into(ByteView data, const Key& key, const Salt& salt, Bytes& out);
// decrypt_bytes where the container lies: true when the tag authenticates, and
// the plaintext is then body_of(blob); the body is wiped otherwise.
bool decrypt_in_place(Bytes& blob, const Key& key);
// Opens a container's body (its ciphertext, given apart from its nonce and
// tag) in place: true when the tag authenticates under `key`, and the body is
// then the plaintext. Otherwise the body is made the ciphertext again, so that
// another key can be tried on it; throws only when the cipher fails.
bool open_body_in_place(ByteView nonce, std::span<std::uint8_t> body, ByteView tag, const Key& key);
// The part of a container between its header and its tag.
ByteView body_of(ByteView blob);

namespace detail {
// encrypt_bytes with a caller-chosen nonce, for fixed vectors only: a nonce
// must never be used twice under one key.
Bytes encrypt_bytes_with_nonce(ByteView data, const Key& key, const Salt& salt, const Nonce& nonce);
}  // namespace detail

}  // namespace quilby
