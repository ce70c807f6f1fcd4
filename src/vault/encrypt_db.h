#pragma once
// Encrypting a plaintext database file into its container `<db>.enc`, used for
// a working file on disk. Call under the persist lock.

#include <filesystem>

#include "vault/key.h"

namespace quilby {

// Nothing when `db_path` does not exist. Otherwise serialises a fresh read-only
// connection to the file and writes the image with the verified write_enc.
// Throws what write_enc throws, and SQLite::Exception for a file SQLite
// cannot read.
void encrypt_db(const std::filesystem::path& db_path, const Key& key, const Salt& salt);

}  // namespace quilby
