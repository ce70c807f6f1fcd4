#pragma once
// Copies of an in-memory company's image kept from one writing request to the
// next, so that neither the request's preimage nor its snapshot needs fresh
// memory: fresh memory for an image costs more than copying it. Freed with the
// connection. Call under DB_LOCK.

#include <cstddef>
#include <optional>

#include "vault/bytes.h"

namespace quilby {

// An image held in part of a buffer: a snapshot's buffer holds it between the
// container's header and tag.
struct ImageCopy {
  Bytes buffer;
  std::size_t offset = 0;
  std::size_t size = 0;
  bool on_disk = false;  // equals the verified snapshot in `<db>.enc`

  ByteView image() const { return ByteView(buffer).subspan(offset, size); }
};

// Keeps `copy`, which equals the connection's content at this moment.
void keep_image_copy(ImageCopy copy);
// Whether a kept copy of the verified snapshot equals `live` byte for byte:
// the connection holds what `<db>.enc` holds.
bool kept_copy_equals(ByteView live);
// The kept copy when it still equals `live` byte for byte, else a fresh copy
// of `live` made in spare memory.
ImageCopy take_image_copy(ByteView live);
// Memory to write the next snapshot in: a spent copy's buffer when there is one.
Bytes take_spare_buffer();
void give_spare_buffer(Bytes spent);
// Frees every copy: the connection closed or was replaced.
void forget_image_copies() noexcept;

}  // namespace quilby
