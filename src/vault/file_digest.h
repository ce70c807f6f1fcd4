#pragma once
// The SHA-256 of a whole file, read piece by piece, as lower-case hex.
// Safe from any thread.

#include <string>

#include "vault/file_bytes.h"

namespace quilby {

// Throws std::system_error on a read failure.
std::string sha256_hex(const ReadOnlyFile& file);

}  // namespace quilby
