#pragma once
// The unlock sequence: opens the active company, whose key and salt are
// already set, as the working database. Takes DB_LOCK.

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "books/corrupt_error.h"
#include "vault/bytes.h"
#include "vault/container_file.h"
#include "vault/file_bytes.h"
#include "vault/sqlite_image.h"

namespace quilby {

// The company's database is open in another running copy of the program.
class DatabaseLockedError : public std::runtime_error {
 public:
  DatabaseLockedError() : std::runtime_error("This database is already open in another window.") {}
};

// A copy of `<db>.enc` with a tag in the company's backup folder, taken
// from `source` when given (the file as it was when opened); nothing when
// there was no file or the copy failed. Supplied by the backups.
using BackupMaker = std::function<std::optional<std::filesystem::path>(
    const std::filesystem::path& db_path, const std::string& tag, const ReadOnlyFile* source)>;
void install_backup_maker(BackupMaker maker);
std::optional<std::filesystem::path> make_backup(const std::filesystem::path& db_path, const std::string& tag,
                                                 const ReadOnlyFile* source = nullptr);

// A company image in memory SQLite can take over, and which container it
// was decrypted from when it is the content of `<db>.enc`.
struct CompanyImage {
  SqliteBuffer bytes;
  std::optional<ContainerId> container;
};

// The decrypted `<db>.enc`, the plaintext file's image, or nothing for a new
// company. Throws when `<db>.enc` does not decrypt under the key.
std::optional<CompanyImage> load_active_bytes(const std::filesystem::path& db_path);

// Throws DatabaseLockedError, DatabaseCorruptError or any other error; on
// failure nothing stays open and no plaintext whose content is only on disk
// is deleted. The caller clears key and salt. `opened`: `<db>.enc` as the
// caller already read and opened it under the key, read no more.
void unlock_active(std::optional<ContainerFile> opened = std::nullopt);

}  // namespace quilby
