#pragma once
// AES-256-GCM of the container fed piece by piece, for files too large to be
// held whole: the same ciphertext and tag as sealing the whole at once. One
// object per stream; not shared between threads.

#include <openssl/evp.h>

#include <functional>
#include <memory>
#include <span>

#include "vault/bytes.h"
#include "vault/container.h"
#include "vault/key.h"

namespace quilby {

class GcmStream {
 public:
  enum class Direction { seal, open };
  // Throws std::runtime_error when the cipher cannot be set up.
  GcmStream(Direction direction, const Key& key, ByteView nonce);
  // Runs `in` through the cipher into `out` (the same size; may be `in` itself).
  void update(ByteView in, std::uint8_t* out);
  // Sealing: the tag of everything fed.
  std::array<std::uint8_t, TAG_BYTES> seal_tag();
  // Opening: whether everything fed authenticates under `tag`.
  bool opens_with(ByteView tag);

 private:
  struct Free {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
  };
  std::unique_ptr<EVP_CIPHER_CTX, Free> ctx_;
  Direction direction_;
};

// Opens a container body of `size` bytes a piece at a time: `read(offset,
// piece)` fills `piece` from `offset` of the body (false when it cannot), and
// each piece, decrypted in place, goes to `take(piece, offset)`. True when
// every piece was read and the whole authenticates under `tag`.
using PieceReader = std::function<bool(std::uint64_t offset, std::span<std::uint8_t> piece)>;
using PieceTaker = std::function<void(std::span<std::uint8_t> plain, std::uint64_t offset)>;
bool open_in_pieces(const Key& key, ByteView nonce, ByteView tag, std::uint64_t size, const PieceReader& read,
                    const PieceTaker& take = {});

}  // namespace quilby
