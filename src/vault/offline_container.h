#pragma once
// A company file opened on its own, outside the data directory and with no
// company unlocked: for the command line's verify and decrypt. Safe from any
// thread; takes scrypt's memory and the file's size twice at the most.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vault/bytes.h"

namespace quilby {

struct OfflineContainer {
  std::uint64_t size = 0;
  std::string sha256_hex;
  bool is_current = false;     // opened under the current key parameters, not the legacy ones
  std::optional<Bytes> image;  // nothing: wrong password or a container that does not authenticate
};

// Throws std::system_error when the file cannot be read.
OfflineContainer open_container_file(const std::filesystem::path& path, std::string_view password);

struct ImageReport {
  std::string health;  // "ok" or what is wrong
  int schema_version = -1;  // -1: unreadable
  std::vector<std::pair<std::string, std::int64_t>> row_counts;  // the main tables present
};
ImageReport inspect_image(ByteView image);

}  // namespace quilby
