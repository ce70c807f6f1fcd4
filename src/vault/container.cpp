#include "vault/container.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace quilby {
namespace {

struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// EVP update calls take an int length; large images go through in pieces.
constexpr std::size_t CHUNK = std::size_t{1} << 30;

CipherCtx new_ctx() {
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) throw std::runtime_error("Could not allocate a cipher context");
  return ctx;
}

// Runs the input through EVP_{En,De}cryptUpdate; false when OpenSSL refuses.
template <typename Update>
bool run_chunks(EVP_CIPHER_CTX* ctx, ByteView in, std::uint8_t* out, Update update) {
  while (!in.empty()) {
    const std::size_t n = std::min(in.size(), CHUNK);
    int written = 0;
    if (update(ctx, out, &written, in.data(), static_cast<int>(n)) != 1) return false;
    out += written;
    in = in.subspan(n);
  }
  return true;
}

// A context set up for AES-256-GCM under `key` and `nonce`; throws when the
// cipher cannot be set up.
CipherCtx started(bool encrypt, const Key& key, ByteView nonce) {
  CipherCtx ctx = new_ctx();
  const auto init = encrypt ? EVP_EncryptInit_ex : EVP_DecryptInit_ex;
  const bool ok = init(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                  EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NONCE_BYTES, nullptr) == 1 &&
                  init(ctx.get(), nullptr, nullptr, key.bytes().data(), nonce.data()) == 1;
  if (!ok) throw std::runtime_error("AES-256-GCM could not be set up");
  return ctx;
}

// Seals `data` into `out` as salt, nonce, ciphertext and tag.
void seal(ByteView data, const Key& key, const Salt& salt, const Nonce& nonce, Bytes& out) {
  out.resize(HEADER_BYTES + data.size() + TAG_BYTES);
  std::copy(salt.begin(), salt.end(), out.begin());
  std::copy(nonce.begin(), nonce.end(), out.begin() + SALT_BYTES);

  CipherCtx ctx = started(true, key, nonce);
  int final_len = 0;
  const bool ok =
      run_chunks(ctx.get(), data, out.data() + HEADER_BYTES, EVP_EncryptUpdate) &&
      EVP_EncryptFinal_ex(ctx.get(), out.data() + HEADER_BYTES + data.size(), &final_len) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TAG_BYTES,
                          out.data() + HEADER_BYTES + data.size()) == 1;
  if (!ok) throw std::runtime_error("AES-256-GCM encryption failed");
}

// Decrypts `body` into `out` (which may be the body itself) and checks `tag`;
// false when it does not authenticate.
bool open_parts(ByteView nonce, ByteView body, ByteView tag, const Key& key, std::uint8_t* out) {
  CipherCtx ctx;
  try {
    ctx = started(false, key, nonce);
  } catch (const std::runtime_error&) {
    return false;
  }
  Tag expected;  // SET_TAG wants a writable pointer
  std::copy(tag.begin(), tag.end(), expected.begin());
  int final_len = 0;
  return run_chunks(ctx.get(), body, out, EVP_DecryptUpdate) &&
         EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TAG_BYTES, expected.data()) == 1 &&
         EVP_DecryptFinal_ex(ctx.get(), out + body.size(), &final_len) == 1;
}

bool open_body(ByteView blob, const Key& key, std::uint8_t* out) {
  return open_parts(blob.subspan(SALT_BYTES, NONCE_BYTES), body_of(blob), blob.last(TAG_BYTES), key, out);
}

Nonce fresh_nonce() {
  Nonce nonce;
  fill_random(nonce);
  return nonce;
}

}  // namespace

namespace detail {

Bytes encrypt_bytes_with_nonce(ByteView data, const Key& key, const Salt& salt, const Nonce& nonce) {
  Bytes out;
  seal(data, key, salt, nonce, out);
  return out;
}

}  // namespace detail

Bytes encrypt_bytes(ByteView data, const Key& key, const Salt& salt) {
  return detail::encrypt_bytes_with_nonce(data, key, salt, fresh_nonce());
}

void encrypt_into(ByteView data, const Key& key, const Salt& salt, Bytes& out) {
  seal(data, key, salt, fresh_nonce(), out);
}

ByteView body_of(ByteView blob) { return blob.subspan(HEADER_BYTES, blob.size() - HEADER_BYTES - TAG_BYTES); }

std::optional<Bytes> decrypt_bytes(ByteView blob, const Key& key) {
  if (blob.size() < HEADER_BYTES + TAG_BYTES) return std::nullopt;
  // One spare byte keeps data() valid for an empty body.
  Bytes out(blob.size() - HEADER_BYTES - TAG_BYTES + 1);
  if (!open_body(blob, key, out.data())) {
    // Unauthenticated plaintext never leaves this module.
    OPENSSL_cleanse(out.data(), out.size());
    return std::nullopt;
  }
  out.pop_back();
  return out;
}

bool decrypt_in_place(Bytes& blob, const Key& key) {
  if (blob.size() < HEADER_BYTES + TAG_BYTES) return false;
  // The final call writes nothing for GCM, so the tag's place serves as the end.
  if (open_body(blob, key, blob.data() + HEADER_BYTES)) return true;
  OPENSSL_cleanse(blob.data() + HEADER_BYTES, blob.size() - HEADER_BYTES - TAG_BYTES);
  return false;
}

bool open_body_in_place(ByteView nonce, std::span<std::uint8_t> body, ByteView tag, const Key& key) {
  // The final call writes nothing for GCM, so the body's end serves as its place.
  if (open_parts(nonce, body, tag, key, body.data())) return true;
  // GCM is a counter mode underneath: the same keystream over the buffer gives
  // the ciphertext back.
  CipherCtx ctx = started(true, key, nonce);
  if (!run_chunks(ctx.get(), body, body.data(), EVP_EncryptUpdate)) {
    throw std::runtime_error("AES-256-GCM could not restore the ciphertext");
  }
  return false;
}

std::filesystem::path enc_path(const std::filesystem::path& db_path) {
  std::filesystem::path out = db_path;
  out += ".enc";
  return out;
}

std::optional<Salt> read_salt_from_enc(const std::filesystem::path& db_path) {
  std::ifstream in(enc_path(db_path), std::ios::binary);
  Salt salt;
  if (!in.read(reinterpret_cast<char*>(salt.data()), salt.size())) return std::nullopt;
  return salt;
}

}  // namespace quilby
