#pragma once
// The verified replacement of `<db>.enc` from a plaintext database file as it
// lies on disk, or an image in memory, piece by piece so that no whole copy of
// a large file is held:
// each piece is read, encrypted and written, and a second thread checks
// behind the writer, reading every piece back once it is on disk, decrypting
// it and comparing it with the file's bytes. The file is forced to storage and
// the check finished before the rename. Call under the persist lock, with
// nothing writing to the file.

#include <filesystem>

#include "vault/bytes.h"
#include "vault/key.h"

namespace quilby {

// Throws what write_enc throws: std::system_error for an I/O step (the
// temporary file removed), IntegrityCheckFailed (logged at ERROR) when the
// written file does not decrypt back to the file's bytes.
void seal_file_verified(const std::filesystem::path& db_path, const Key& key, const Salt& salt);

// The same from an image in memory; on success `read_back` (its memory
// reused) holds the image as decrypted from the new file.
void seal_image_verified(const std::filesystem::path& db_path, ByteView image, const Key& key, const Salt& salt,
                         Bytes& read_back);

}  // namespace quilby
