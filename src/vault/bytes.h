#pragma once
// Byte buffers as the vault passes them: owned images and containers, and
// read-only views of them.

#include <cstdint>
#include <span>
#include <vector>

namespace quilby {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

}  // namespace quilby
