/*
 * Wipes buffers through OpenSSL; null or empty ones are left alone.
 */
#include "vault/bytes.h"

#include <openssl/crypto.h>

namespace quilby {

void wipe_bytes(void* data, std::size_t size) noexcept {
  if (data != nullptr && size > 0) OPENSSL_cleanse(data, size);
}

}  // namespace quilby
