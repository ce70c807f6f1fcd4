#include "vault/encrypt_db.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include "vault/container.h"
#include "vault/durable_file.h"
#include "vault/file_bytes.h"
#include "vault/sqlite_image.h"

namespace quilby {
namespace {

// In rollback-journal mode with no journal beside it, a file between
// transactions is its own image, and one sized read is far cheaper than
// SQLite reading it page by page. A WAL file or one with a journal is read
// through SQLite, which sees every committed page.
Bytes committed_image(const std::filesystem::path& db_path) {
  std::filesystem::path journal = db_path;
  journal += "-journal";
  std::error_code ec;
  if (!std::filesystem::exists(journal, ec) && !ec) {
    Bytes image = read_file_bytes(db_path);
    if (image.size() >= 100 && image[18] == 1 && image[19] == 1) return image;
  }
  SQLite::Database db(db_path.string(), SQLite::OPEN_READONLY);
  return serialize_conn(db);
}

}  // namespace

void encrypt_db(const std::filesystem::path& db_path, const Key& key, const Salt& salt) {
  if (!std::filesystem::exists(db_path)) return;
  const Bytes image = committed_image(db_path);
  // The snapshot is sealed in, and read back into, one buffer.
  Bytes buffer;
  write_image(db_path, image, key, salt, buffer);
}

}  // namespace quilby
