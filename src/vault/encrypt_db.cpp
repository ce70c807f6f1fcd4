#include "vault/encrypt_db.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include "vault/container.h"
#include "vault/durable_file.h"
#include "vault/sqlite_image.h"

namespace quilby {

void encrypt_db(const std::filesystem::path& db_path, const Key& key, const Salt& salt) {
  if (!std::filesystem::exists(db_path)) return;
  Bytes image;
  {
    SQLite::Database db(db_path.string(), SQLite::OPEN_READONLY);
    image = serialize_conn(db);
  }
  write_enc(db_path, encrypt_bytes(image, key, salt), key, image);
}

}  // namespace quilby
