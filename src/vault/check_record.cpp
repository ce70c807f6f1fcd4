/*
 * Keeps two small files beside the encrypted container. One holds a MAC recording that this exact
 * container passed its integrity check; it is verified by computing the MAC again, so another
 * container, key or SQLite build makes it worthless and the check is due again. The other is a
 * mark whose mere presence says the running totals need a rebuild.
 */
#include "vault/check_record.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sqlite3.h>

#include <array>
#include <cstring>
#include <string>

#include "shell/log.h"
#include "vault/container.h"
#include "vault/file_bytes.h"
#include "vault/synced_file.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;

// The length of a SHA-256 result; mac_of gives nothing if the library reports any other.
constexpr std::size_t MAC_BYTES = 32;
using Mac = std::array<std::uint8_t, MAC_BYTES>;

// HMAC-SHA256 under the key of a text that can mean nothing else: a label,
// the checking library's exact source, then the container's id.
std::optional<Mac> mac_of(const ContainerId& id, const Key& key) {
  std::string message = "quilby: health check passed, v1";
  // The zero bytes end the label and the source id, whose length can vary, so no two different
  // inputs run together into the same message.
  message.push_back('\0');
  message += sqlite3_sourceid();
  message.push_back('\0');
  message.append(reinterpret_cast<const char*>(id.nonce.data()), id.nonce.size());
  message.append(reinterpret_cast<const char*>(id.tag.data()), id.tag.size());
  // The size goes in as eight bytes, lowest first, whatever the machine's byte order: 0x0102
  // becomes 02 01 and six zeros.
  for (int shift = 0; shift < 64; shift += 8) message.push_back(static_cast<char>((id.size >> shift) & 0xFF));
  Mac mac{};
  std::size_t length = 0;
  if (!EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, key.bytes().data(), key.bytes().size(),
                 reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac.data(), mac.size(),
                 &length) ||
      length != mac.size()) {
    return std::nullopt;
  }
  return mac;
}

}  // namespace

fs::path check_record_path(const fs::path& db_path) {
  fs::path path = enc_path(db_path);
  // Appends to the whole file name: "books.db" has its record in "books.db.enc.checked".
  path += ".checked";
  return path;
}

bool check_on_record(const fs::path& db_path, const ContainerId& id, const Key& key) noexcept {
  try {
    const fs::path path = check_record_path(db_path);
    std::error_code ec;
    if (!fs::exists(path, ec)) return false;
    const Bytes recorded = read_file_bytes(path);
    const std::optional<Mac> expected = mac_of(id, key);
    // The sizes are compared first, so a record cut short is never read past its end.
    return expected && recorded.size() == expected->size() &&
           CRYPTO_memcmp(recorded.data(), expected->data(), expected->size()) == 0;
  } catch (const std::exception&) {
    return false;
  }
}

void record_check(const fs::path& db_path, const ContainerId& id, const Key& key) noexcept {
  try {
    const std::optional<Mac> mac = mac_of(id, key);
    // Thrown to reach the handler below, which logs it like a failed write; the caller is not
    // told.
    if (!mac) throw std::runtime_error("the record's MAC could not be computed");
    replace_file(check_record_path(db_path), std::string_view(reinterpret_cast<const char*>(mac->data()), mac->size()));
  } catch (const std::exception& error) {
    log()->warn("Could not record the integrity check of '{}': {} — the next unlock checks it again",
                db_path.filename().string(), error.what());
  }
}

namespace {

fs::path totals_mark_path(const fs::path& db_path) {
  fs::path path = enc_path(db_path);
  path += ".totals";
  return path;
}

}  // namespace

void mark_totals_out_of_step(const fs::path& db_path) noexcept {
  try {
    // The text is for a person who opens the file; the code here only asks whether the file
    // exists.
    replace_file(totals_mark_path(db_path), std::string_view("month totals out of step"));
  } catch (const std::exception& error) {
    log()->warn("Could not mark the running totals of '{}' for a rebuild: {}", db_path.filename().string(),
                error.what());
  }
}

bool totals_marked_out_of_step(const fs::path& db_path) noexcept {
  std::error_code ec;
  // An error while looking counts as no mark.
  return fs::exists(totals_mark_path(db_path), ec);
}

void clear_totals_mark(const fs::path& db_path) noexcept {
  std::error_code ec;
  // A mark that is already gone is no error, and one that cannot be removed stays and still reads
  // as set.
  fs::remove(totals_mark_path(db_path), ec);
}

}  // namespace quilby
