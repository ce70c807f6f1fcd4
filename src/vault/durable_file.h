#pragma once
// Durable, verified, atomic replacement of a company's `<db>.enc`: a failed or
// unverifiable write leaves the previous file byte for byte as it was. Callers
// serialise writes to one file (the persist lock); distinct files are
// independent.

#include <filesystem>
#include <stdexcept>

#include "vault/bytes.h"
#include "vault/key.h"

namespace quilby {

// The written file did not decrypt back to the image it was meant to hold.
class IntegrityCheckFailed : public std::runtime_error {
 public:
  IntegrityCheckFailed();
};

// Writes `blob` to a new temporary file beside `<db>.enc` (its name, ".",
// random characters, ".tmp"; mode 0600), forces it to stable storage and
// renames it over `<db>.enc`, then forces the folder entry to storage.
// Failures are thrown: std::system_error for an I/O step (create, write,
// fsync, read-back, close, rename), the temporary file deleted first. A failed
// fsync of the folder after the rename is only logged: the new file is already
// in place, and reporting failure would make callers roll back a change that
// is on disk.
void write_enc(const std::filesystem::path& db_path, ByteView blob);

// As above, and before the rename the temporary file is read back, decrypted
// with `key` and compared with `expected` byte for byte; any difference logs
// ERROR and throws IntegrityCheckFailed.
void write_enc(const std::filesystem::path& db_path, ByteView blob, const Key& key, ByteView expected);

// The verified write of `image` encrypted under `key` and `salt`, done in
// `buffer` (its memory reused): on success the buffer holds the container read
// back from the new file, opened in place, so that body_of(buffer) is a copy of
// `image`.
void write_image(const std::filesystem::path& db_path, ByteView image, const Key& key, const Salt& salt,
                 Bytes& buffer);

}  // namespace quilby
