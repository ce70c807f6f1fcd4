#pragma once
// A company container read from its file for opening: the body lands in
// memory SQLite can take over, so that the image, once decrypted in place,
// is loaded without a copy. Safe from any thread.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "vault/container.h"
#include "vault/file_bytes.h"
#include "vault/sqlite_image.h"

namespace quilby {

// Which container a file holds: the nonce is fresh for every write and the
// tag authenticates everything, so together with the size they name one
// written container.
struct ContainerId {
  Nonce nonce{};
  Tag tag{};
  std::uint64_t size = 0;
  bool operator==(const ContainerId&) const = default;
};

struct ContainerFile {
  Salt salt{};
  Nonce nonce{};
  Tag tag{};
  SqliteBuffer body;  // the ciphertext; the plaintext image once opened
  ContainerId id() const;
};

// Nothing when the file is shorter than an empty container: it opens under no
// key. Throws std::system_error when it cannot be read.
std::optional<ContainerFile> read_container_file(const std::filesystem::path& path);
// Opens the body in place under `key`: true when it authenticates; otherwise
// the body is still the ciphertext.
bool open_container_file(ContainerFile& file, const Key& key);
// The id of the container in `file`, from its header and tag alone.
std::optional<ContainerId> container_id_of(const ReadOnlyFile& file);

}  // namespace quilby
