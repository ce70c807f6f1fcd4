/*
 * Derives keys with OpenSSL's scrypt and finds the parameter set that opens a given container.
 * Both searches walk PARAMETER_SETS in order and stop at the first key that authenticates, one on
 * a blob in memory, the other on a file read after the first successful derivation. upgrade_kdf
 * derives once more under SCRYPT and gives the key to its callback.
 */
#include "vault/key_derivation.h"

#include <openssl/core_names.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <spdlog/spdlog.h>

#include <array>
#include <memory>
#include <stdexcept>

#include "vault/container.h"

namespace quilby {
namespace {

struct KdfFree {
  void operator()(EVP_KDF* kdf) const { EVP_KDF_free(kdf); }
};
struct KdfCtxFree {
  void operator()(EVP_KDF_CTX* ctx) const { EVP_KDF_CTX_free(ctx); }
};

// The order matters: sets are tried from the front, and a match on the front element is what
// is_current reports.
constexpr std::array<ScryptParams, 2> PARAMETER_SETS{SCRYPT, SCRYPT_LEGACY};

// Nothing when the derivation itself fails; logged without secrets.
std::optional<Key> derived(std::string_view password, const Salt& salt, const ScryptParams& params) {
  try {
    return derive_key(password, salt, params);
  } catch (const std::exception& e) {
    spdlog::warn("Key derivation failed (N={}): {}", params.n, e.what());
    return std::nullopt;
  }
}

}  // namespace

Key derive_key(std::string_view password, const Salt& salt, const ScryptParams& params) {
  std::unique_ptr<EVP_KDF, KdfFree> kdf(EVP_KDF_fetch(nullptr, OSSL_KDF_NAME_SCRYPT, nullptr));
  if (!kdf) throw std::runtime_error("scrypt is not available");
  std::unique_ptr<EVP_KDF_CTX, KdfCtxFree> ctx(EVP_KDF_CTX_new(kdf.get()));
  if (!ctx) throw std::runtime_error("Could not allocate a key-derivation context");

  // OSSL_PARAM entries hold pointers, not values, so these copies must live until EVP_KDF_derive
  // has run.
  std::uint64_t n = params.n;
  std::uint32_t r = params.r;
  std::uint32_t p = params.p;
  // The current set needs 128 * 8 * 131072 bytes, which is 128 MiB and fits under this 256 MiB
  // limit; a set that exceeded it would make the derivation fail.
  std::uint64_t maxmem = SCRYPT_MAXMEM;
  // OpenSSL copies the password into its context and wipes that copy on free.
  const std::array<OSSL_PARAM, 7> ossl_params{
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_PASSWORD, const_cast<char*>(password.data()),
                                        password.size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<std::uint8_t*>(salt.data()),
                                        salt.size()),
      OSSL_PARAM_construct_uint64(OSSL_KDF_PARAM_SCRYPT_N, &n),
      OSSL_PARAM_construct_uint32(OSSL_KDF_PARAM_SCRYPT_R, &r),
      OSSL_PARAM_construct_uint32(OSSL_KDF_PARAM_SCRYPT_P, &p),
      OSSL_PARAM_construct_uint64(OSSL_KDF_PARAM_SCRYPT_MAXMEM, &maxmem),
      OSSL_PARAM_construct_end(),
  };
  // OpenSSL writes straight into the Key, so its destructor wipes the bytes even when the
  // derivation throws.
  Key key;
  if (EVP_KDF_derive(ctx.get(), key.writable_bytes().data(), KEY_BYTES, ossl_params.data()) != 1) {
    throw std::runtime_error("scrypt key derivation failed");
  }
  return key;
}

KeyMatch derive_key_any(std::string_view password, const Salt& salt, ByteView blob) {
  for (const ScryptParams& params : PARAMETER_SETS) {
    std::optional<Key> key = derived(password, salt, params);
    if (!key) continue;
    if (std::optional<Bytes> image = decrypt_bytes(blob, *key)) {
      // The set is recognised by its address, which works only because the loop variable is a
      // reference into PARAMETER_SETS.
      return KeyMatch{std::move(key), &params == &PARAMETER_SETS.front(), std::move(image)};
    }
  }
  return KeyMatch{};
}

FileKeyMatch derive_key_for_file(std::string_view password, const std::filesystem::path& db_path) {
  const std::optional<Salt> salt = read_salt_from_enc(db_path);
  // Without a readable salt no derivation is spent.
  if (!salt) return FileKeyMatch{};
  std::optional<ContainerFile> file;
  try {
    for (const ScryptParams& params : PARAMETER_SETS) {
      std::optional<Key> key = derived(password, *salt, params);
      if (!key) continue;
      // Read once and kept for the next set, should the first key not open it.
      if (!file) file = read_container_file(enc_path(db_path));
      // A file replaced since its salt was read is tried no further.
      if (!file || file->salt != *salt) return FileKeyMatch{};
      if (open_container_file(*file, *key)) {
        return FileKeyMatch{std::move(key), &params == &PARAMETER_SETS.front(), *salt, std::move(file)};
      }
    }
  } catch (const std::exception& e) {
    // An unreadable file authenticates under no key: refused like a wrong password.
    spdlog::warn("Could not try the password on '{}': {}", db_path.filename().string(), e.what());
  }
  return FileKeyMatch{};
}

void upgrade_kdf(std::string_view password, const Salt& salt,
                 const std::function<void(Key&&)>& rekey) noexcept {
  try {
    // The derivation finishes before `rekey` is called, so when it fails the callback never runs
    // and the key in use is not touched from here.
    rekey(derive_key(password, salt, SCRYPT));
    spdlog::info("Key derivation upgraded to the current cost");
  } catch (const std::exception& e) {
    spdlog::warn("Key derivation upgrade failed; the company stays open: {}", e.what());
  } catch (...) {
    spdlog::warn("Key derivation upgrade failed; the company stays open");
  }
}

}  // namespace quilby
