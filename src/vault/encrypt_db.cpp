#include "vault/encrypt_db.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>

#include "vault/durable_file.h"
#include "vault/sealed_file.h"
#include "vault/sqlite_image.h"

namespace quilby {
namespace {

// In rollback-journal mode with no journal beside it, a file between
// transactions is its own image: it is sealed as it lies, piece by piece,
// which is far cheaper than SQLite reading it page by page into one buffer. A
// WAL file, one with a journal, or one too short for a header (an empty
// database is zero bytes) is read through SQLite, which sees every committed
// page.
bool file_is_its_image(const std::filesystem::path& db_path) {
  std::filesystem::path journal = db_path;
  journal += "-journal";
  std::error_code ec;
  if (std::filesystem::exists(journal, ec) || ec) return false;
  const int fd = ::open(db_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::array<std::uint8_t, 100> header{};
  const bool whole = ::pread(fd, header.data(), header.size(), 0) == static_cast<ssize_t>(header.size());
  ::close(fd);
  return whole && header[18] == 1 && header[19] == 1;
}

}  // namespace

void encrypt_db(const std::filesystem::path& db_path, const Key& key, const Salt& salt) {
  if (!std::filesystem::exists(db_path)) return;
  if (file_is_its_image(db_path)) {
    seal_file_verified(db_path, key, salt);
    return;
  }
  SQLite::Database db(db_path.string(), SQLite::OPEN_READONLY);
  const Bytes image = serialize_conn(db);
  // The snapshot is sealed in, and read back into, one buffer.
  Bytes buffer;
  write_image(db_path, image, key, salt, buffer);
}

}  // namespace quilby
