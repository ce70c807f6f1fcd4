/*
 * Runs AES-256-GCM through one OpenSSL context per stream. The constructor binds direction, key
 * and nonce; update takes the data in order, and a single tag call ends the stream, seal_tag or
 * opens_with, each refusing the other direction. open_in_pieces drives an opening stream over one
 * reused buffer. Its taker sees plaintext before the tag is checked, so what it received counts
 * only once the function returns true.
 */
#include "vault/gcm_stream.h"

#include <algorithm>
#include <stdexcept>

namespace quilby {
namespace {

// EVP update calls take an int length.
constexpr std::size_t MAX_UPDATE = std::size_t{1} << 30;
// Upper bound of the buffer in open_in_pieces: a body of 2.5 MiB passes through as pieces of 1, 1
// and 0.5 MiB.
constexpr std::size_t PIECE = std::size_t{1} << 20;

}  // namespace

GcmStream::GcmStream(Direction direction, const Key& key, ByteView nonce)
    : ctx_(EVP_CIPHER_CTX_new()), direction_(direction) {
  if (!ctx_ || nonce.size() != NONCE_BYTES) throw std::runtime_error("Could not set up AES-256-GCM");
  const int encrypting = direction == Direction::seal ? 1 : 0;
  // The first init only selects the cipher, since the nonce length must be set before the second
  // init loads key and nonce.
  const bool ok = EVP_CipherInit_ex(ctx_.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr, encrypting) == 1 &&
                  EVP_CIPHER_CTX_ctrl(ctx_.get(), EVP_CTRL_GCM_SET_IVLEN, NONCE_BYTES, nullptr) == 1 &&
                  EVP_CipherInit_ex(ctx_.get(), nullptr, nullptr, key.bytes().data(), nonce.data(), encrypting) == 1;
  if (!ok) throw std::runtime_error("Could not set up AES-256-GCM");
}

void GcmStream::update(ByteView in, std::uint8_t* out) {
  while (!in.empty()) {
    const std::size_t n = std::min(in.size(), MAX_UPDATE);
    int written = 0;
    if (EVP_CipherUpdate(ctx_.get(), out, &written, in.data(), static_cast<int>(n)) != 1) {
      throw std::runtime_error("AES-256-GCM failed");
    }
    out += written;
    in = in.subspan(n);
  }
}

std::array<std::uint8_t, TAG_BYTES> GcmStream::seal_tag() {
  std::array<std::uint8_t, TAG_BYTES> tag{};
  std::uint8_t none[16];
  int final_len = 0;
  // The tag exists only after the final call, which yields no further bytes in GCM.
  if (direction_ != Direction::seal || EVP_CipherFinal_ex(ctx_.get(), none, &final_len) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx_.get(), EVP_CTRL_GCM_GET_TAG, TAG_BYTES, tag.data()) != 1) {
    throw std::runtime_error("AES-256-GCM encryption failed");
  }
  return tag;
}

bool GcmStream::opens_with(ByteView tag) {
  if (direction_ != Direction::open || tag.size() != TAG_BYTES) return false;
  std::array<std::uint8_t, TAG_BYTES> expected{};
  std::copy(tag.begin(), tag.end(), expected.begin());  // SET_TAG wants a writable pointer
  std::uint8_t none[16];
  int final_len = 0;
  // The final call compares the tags, so the expected one has to be set before it.
  return EVP_CIPHER_CTX_ctrl(ctx_.get(), EVP_CTRL_GCM_SET_TAG, TAG_BYTES, expected.data()) == 1 &&
         EVP_CipherFinal_ex(ctx_.get(), none, &final_len) == 1;
}

bool open_in_pieces(const Key& key, ByteView nonce, ByteView tag, std::uint64_t size, const PieceReader& read,
                    const PieceTaker& take) {
  GcmStream opener(GcmStream::Direction::open, key, nonce);
  // A size of 0 gives an empty buffer and no reads; the tag alone then decides.
  Bytes piece(static_cast<std::size_t>(std::min<std::uint64_t>(PIECE, size)));
  for (std::uint64_t done = 0; done < size;) {
    const std::span<std::uint8_t> part =
        std::span(piece).first(static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), size - done)));
    if (!read(done, part)) return false;
    opener.update(part, part.data());
    if (take) take(part, done);
    done += part.size();
  }
  return opener.opens_with(tag);
}

}  // namespace quilby
