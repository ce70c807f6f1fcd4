/*
 * Opens a company file with a password, without the working database, and sums up a decrypted
 * image. The image from open_container_file can be passed to inspect_image; the two share no
 * state. A password that does not fit is no exception but a result without an image.
 */
#include "vault/offline_container.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include "vault/container.h"
#include "vault/file_bytes.h"
#include "vault/file_digest.h"
#include "vault/health_check.h"
#include "vault/key_derivation.h"
#include "vault/sqlite_image.h"

namespace quilby {

namespace {

constexpr const char* MAIN_TABLES[] = {"accounts", "transactions", "transaction_lines", "payees", "properties",
                                       "invoices", "bills", "audit_log"};

}  // namespace

OfflineContainer open_container_file(const std::filesystem::path& path, std::string_view password) {
  OfflineContainer result;
  {
    const ReadOnlyFile file(path);
    result.size = file.size();
    result.sha256_hex = sha256_hex(file);
  }
  const Bytes blob = read_file_bytes(path);
  // Too short for a header and tag: the size and digest are still reported, and no derivation is
  // spent on it.
  if (blob.size() < HEADER_BYTES + TAG_BYTES) return result;
  Salt salt{};
  std::copy_n(blob.begin(), salt.size(), salt.begin());
  KeyMatch match = derive_key_any(password, salt, blob);
  result.is_current = match.is_current;
  if (match.key && match.image) result.image = std::move(*match.image);
  return result;
}

ImageReport inspect_image(ByteView image) {
  ImageReport report;
  report.health = sqlite_integrity_bytes(image);
  try {
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE);
    deserialize_view(db, image);
    report.schema_version = db.execAndGet("PRAGMA user_version").getInt();
    for (const char* table : MAIN_TABLES) {
      SQLite::Statement present(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
      present.bind(1, table);
      // An absent table is left out, not reported as zero; counting it would throw and end the
      // loop.
      if (!present.executeStep()) continue;
      report.row_counts.emplace_back(table, db.execAndGet(std::string("SELECT COUNT(*) FROM \"") + table + "\"").getInt64());
    }
  } catch (const std::exception& error) {
    // Never replaces an earlier finding; rows counted before the failure stay in the report.
    if (report.health == "ok") report.health = error.what();
  }
  return report;
}

}  // namespace quilby
