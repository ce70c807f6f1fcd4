#pragma once
// Encrypting a plaintext database file into its container `<db>.enc`, used for
// a working file on disk. Call under the persist lock.

#include <filesystem>

#include "vault/key.h"

namespace quilby {

// Nothing when `db_path` does not exist. Otherwise takes the file's committed
// image and writes it with the verified write_image. Throws what write_image
// throws, std::system_error for a file that cannot be read and
// SQLite::Exception for one SQLite cannot read.
void encrypt_db(const std::filesystem::path& db_path, const Key& key, const Salt& salt);

}  // namespace quilby
