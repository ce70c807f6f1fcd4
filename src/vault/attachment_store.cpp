/*
 * Keeps encrypted files in step with their database rows across a crash. A file is first written
 * under a pending name, the caller stores its row, and committing then renames it. Reading accepts
 * either name, so a crash between row and rename loses nothing. The sweep settles what is left
 * over by looking at the rows.
 */
#include "vault/attachment_store.h"

#include <SQLiteCpp/Statement.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string_view>
#include <system_error>

#include "shell/log.h"
#include "vault/container.h"
#include "vault/file_bytes.h"
#include "vault/synced_file.h"
#include "vault/working_db.h"

namespace quilby {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t NAME_HEX = 32;
constexpr std::string_view SUFFIX = ".enc";
constexpr std::string_view PENDING = ".pending";

fs::path pending_path(const fs::path& folder, const std::string& stored_name) {
  return folder / (stored_name + std::string(PENDING));
}

// Forces the directory entry to storage, since a rename can be lost in a power cut even when the
// file's data was written. A folder that cannot be opened is skipped without an error.
void sync_folder(const fs::path& folder) {
  if (const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

fs::path attachments_folder(const fs::path& db_path) {
  return db_path.parent_path() / "attachments" / db_path.stem();
}

// Each byte prints as two hex digits: 16 random bytes give 32 characters, 36 with the suffix.
std::string new_stored_name() { return random_hex(NAME_HEX / 2) + std::string(SUFFIX); }

// The exact length and the hex alphabet leave no room for a slash or a "..", so a name that passes
// cannot lead out of the folder it is joined to.
bool is_stored_name(const std::string& name) {
  if (name.size() != NAME_HEX + SUFFIX.size() || !name.ends_with(SUFFIX)) return false;
  for (std::size_t i = 0; i < NAME_HEX; ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

void store_attachment(const fs::path& folder, const std::string& stored_name, ByteView plaintext, const Key& key,
                      const Salt& salt) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) throw std::system_error(error, "Could not create '" + folder.string() + "'");
  const Bytes blob = encrypt_bytes(plaintext, key, salt);
  replace_file(pending_path(folder, stored_name),
               std::string_view(reinterpret_cast<const char*>(blob.data()), blob.size()));
}

// Call this only once the row is stored. After a crash before the row, the sweep finds a pending
// file nobody names and removes it; after a crash past it, the sweep does this rename itself.
void commit_attachment(const fs::path& folder, const std::string& stored_name) {
  const fs::path pending = pending_path(folder, stored_name);
  const fs::path final_path = folder / stored_name;
  if (::rename(pending.c_str(), final_path.c_str()) != 0) {
    throw std::system_error(errno, std::generic_category(), "Could not name '" + final_path.string() + "'");
  }
  sync_folder(folder);
}

OpenedAttachment open_attachment(const fs::path& folder, const std::string& stored_name, const Key& key) {
  if (!is_stored_name(stored_name)) return {};
  // A recorded file still pending was stored but not yet named.
  std::error_code error;
  fs::path path = folder / stored_name;
  // The final name is tried first; the second test then covers the case where neither name exists.
  if (!fs::is_regular_file(path, error)) path = pending_path(folder, stored_name);
  if (!fs::is_regular_file(path, error)) return {};
  std::optional<Bytes> plaintext = decrypt_bytes(read_file_bytes(path), key);
  if (!plaintext) return {AttachmentRead::not_authentic, {}};
  return {AttachmentRead::ok, std::move(*plaintext)};
}

void remove_attachment(const fs::path& folder, const std::string& stored_name) noexcept {
  if (!is_stored_name(stored_name)) return;
  std::error_code ignored;
  // Both names are tried, so the caller need not know how far storing got.
  fs::remove(folder / stored_name, ignored);
  fs::remove(pending_path(folder, stored_name), ignored);
}

int sweep_orphan_attachments(SQLite::Database& db, const fs::path& folder) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) return 0;
  std::set<std::string, std::less<>> recorded;
  SQLite::Statement rows(db, "SELECT stored_name FROM attachments");
  while (rows.executeStep()) recorded.insert(rows.getColumn(0).getString());
  int removed = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    std::string name = entry.path().filename().string();
    if (name.ends_with(PENDING)) {
      // "<32 hex>.enc.pending" is cut back to "<32 hex>.enc", the form the rows hold, before the
      // lookup.
      name.resize(name.size() - PENDING.size());
      if (is_stored_name(name) && recorded.contains(name)) {
        commit_attachment(folder, name);
        continue;
      }
    } else if (!name.ends_with(".tmp")) {
      // Files under their final name end up here even when no row names them.
      continue;
    }
    if (fs::remove(entry.path(), error)) ++removed;
  }
  return removed;
}

void sweep_unlocked_attachments() noexcept {
  try {
    const fs::path db_path = working_db_path();
    const fs::path folder = attachments_folder(db_path);
    std::error_code error;
    if (!fs::is_directory(folder, error)) return;
    int removed = 0;
    // The rows must come from the database in use, which in memory mode is the memory connection.
    // In any other mode nothing is swept, since without rows a pending file cannot be told from an
    // orphan.
    if (db_mode() == DbMode::memory) {
      removed = sweep_orphan_attachments(mem_conn(), folder);
    } else if (db_mode() == DbMode::file) {
      removed = sweep_orphan_attachments(*open_db_file(db_path, false), folder);
    }
    if (removed > 0) log()->info("Removed {} receipt file(s) no attachment names from '{}'", removed, folder.string());
  } catch (const std::exception& error) {
    log()->warn("Could not sweep the attachments folder: {}", error.what());
  }
}

}  // namespace quilby
