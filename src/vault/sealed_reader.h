#pragma once
// A company container opened as a read-only database without decrypting it
// anywhere first: each page SQLite reads is decrypted from the file as it is
// read (GCM is counter mode underneath), so checking the books of a large
// file costs no copy of them in memory and no plaintext on disk. Safe from
// any thread; each connection is used by one thread at a time.

#include <SQLiteCpp/Database.h>

#include <memory>

#include "vault/file_bytes.h"
#include "vault/key.h"

namespace quilby {

class SealedDatabase {
 public:
  // A read-only connection to the image inside the container `file`, which
  // must outlive it. Nothing when the container does not authenticate under
  // `key` (checked over the whole file first). Throws on a read failure.
  static std::unique_ptr<SealedDatabase> open(const ReadOnlyFile& file, const Key& key);
  SealedDatabase(const SealedDatabase&) = delete;
  SealedDatabase& operator=(const SealedDatabase&) = delete;
  ~SealedDatabase();

  SQLite::Database& connection();

 private:
  struct Parts;
  explicit SealedDatabase(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
};

}  // namespace quilby
