#include "vault/durable_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include "vault/container.h"
#include "vault/enc_temp.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;
using detail::fail_step;

// The read-back goes into `read_back`, which may be the memory of the blob
// itself: the blob is not needed once it is on disk.
struct Verification {
  const Key& key;
  ByteView expected;
  Bytes& read_back;
};

// The whole file read back into `read_back`, decrypted there and compared.
bool round_trips(int fd, const fs::path& path, const Verification& check) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) fail_step("Could not examine", path);
  check.read_back.resize(static_cast<std::size_t>(st.st_size));
  if (!detail::read_exact(fd, check.read_back, 0, path)) return false;
  if (!decrypt_in_place(check.read_back, check.key)) return false;
  const ByteView plain = body_of(check.read_back);
  return std::equal(plain.begin(), plain.end(), check.expected.begin(), check.expected.end());
}

void replace_enc(const fs::path& db_path, ByteView blob, const std::optional<Verification>& check) {
  detail::EncTemp tmp(db_path);
  tmp.write_at(blob, 0);
  tmp.flush();
  if (check && !round_trips(tmp.fd(), tmp.path(), *check)) detail::fail_round_trip(db_path);
  tmp.put_in_place();
}

}  // namespace

IntegrityCheckFailed::IntegrityCheckFailed()
    : std::runtime_error("Integrity check failed on the new encrypted file; the previous snapshot was kept.") {}

void write_enc(const std::filesystem::path& db_path, ByteView blob) { replace_enc(db_path, blob, std::nullopt); }

void write_enc(const std::filesystem::path& db_path, ByteView blob, const Key& key, ByteView expected) {
  Bytes read_back;
  replace_enc(db_path, blob, Verification{key, expected, read_back});
}

void write_image(const std::filesystem::path& db_path, ByteView image, const Key& key, const Salt& salt,
                 Bytes& buffer) {
  encrypt_into(image, key, salt, buffer);
  replace_enc(db_path, buffer, Verification{key, image, buffer});
}

}  // namespace quilby
