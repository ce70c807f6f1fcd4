/*
 * Holds at most one image copy and one spare buffer for the whole process, and moves memory
 * between the two. A copy that is replaced or found stale offers its buffer as the spare, which
 * the next fresh copy is written into.
 */
#include "vault/image_copies.h"

#include <algorithm>
#include <utility>

namespace quilby {
namespace {

struct Copies {
  std::optional<ImageCopy> current;
  Bytes spare;
};

Copies& copies() {
  static Copies held;
  return held;
}

}  // namespace

void keep_image_copy(ImageCopy copy) {
  if (copies().current) give_spare_buffer(std::move(copies().current->buffer));
  copies().current = std::move(copy);
}

bool kept_copy_equals(ByteView live) {
  if (!copies().current || !copies().current->on_disk) return false;
  const ByteView image = copies().current->image();
  return std::equal(image.begin(), image.end(), live.begin(), live.end());
}

ImageCopy take_image_copy(ByteView live) {
  // The slot is emptied in either case: the caller owns the result and must hand it to
  // keep_image_copy to have it kept.
  std::optional<ImageCopy> kept = std::exchange(copies().current, std::nullopt);
  if (kept) {
    const ByteView image = kept->image();
    if (std::equal(image.begin(), image.end(), live.begin(), live.end())) return std::move(*kept);
    give_spare_buffer(std::move(kept->buffer));
  }
  Bytes buffer = take_spare_buffer();
  buffer.assign(live.begin(), live.end());
  return ImageCopy{std::move(buffer), 0, live.size()};
}

Bytes take_spare_buffer() { return std::exchange(copies().spare, Bytes()); }

void give_spare_buffer(Bytes spent) {
  // The larger buffer stays; the smaller one is freed.
  if (spent.capacity() > copies().spare.capacity()) copies().spare = std::move(spent);
}

void forget_image_copies() noexcept {
  copies().current.reset();
  // Swapped with a temporary because clear() would keep the capacity.
  Bytes().swap(copies().spare);
}

}  // namespace quilby
