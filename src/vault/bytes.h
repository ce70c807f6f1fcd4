#pragma once
// Byte buffers as the vault passes them: owned images and containers, and
// read-only views of them. An owned buffer is wiped before its memory is
// freed, so that the books' plaintext does not outlive the buffer that held it.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace quilby {

// Zeroes memory in a way the compiler may not leave out.
void wipe_bytes(void* data, std::size_t size) noexcept;

template <class T>
struct WipingAllocator {
  using value_type = T;
  WipingAllocator() = default;
  template <class U>
  WipingAllocator(const WipingAllocator<U>&) noexcept {}  // NOLINT: converting, as allocators are

  T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
  void deallocate(T* p, std::size_t n) noexcept {
    wipe_bytes(p, n * sizeof(T));
    std::allocator<T>().deallocate(p, n);
  }
  template <class U>
  bool operator==(const WipingAllocator<U>&) const noexcept {
    return true;
  }
};

using Bytes = std::vector<std::uint8_t, WipingAllocator<std::uint8_t>>;
using ByteView = std::span<const std::uint8_t>;

}  // namespace quilby
