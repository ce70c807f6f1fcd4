#pragma once
// The backup archive of the open company: one ZIP with its encrypted file,
// its encrypted receipts, a manifest, a README and the two recovery tools,
// never a plaintext copy of encrypted books (a company of an older build that
// never had a password gets its plain file alone). Call under DB_LOCK.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/json.h"
#include "vault/file_bytes.h"

namespace quilby {

// The encrypted file could not be brought up to date first: the archive
// would have held stale books. Carries the user's sentence.
class BackupAborted : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the recovery page is looked for (the program's data); tests point it elsewhere.
std::filesystem::path recovery_page_path();
void set_recovery_page_path(const std::filesystem::path& path);

// Writes the archive of `company` (the active one) to `zip_path`, which must
// not exist, and returns its size. Throws BackupAborted when the persist
// fails, std::runtime_error or std::system_error otherwise; a failure while
// writing leaves nothing at `zip_path`.
std::uint64_t write_backup_zip(const std::filesystem::path& zip_path, const Json& company);

// An archive built in a fresh temporary folder that is gone again by the
// time this returns: the file stays readable through `file` alone.
struct BackupDownload {
  std::string filename;
  std::shared_ptr<const ReadOnlyFile> file;
};
BackupDownload build_backup_download(const Json& company);

}  // namespace quilby
