/*
 * Splits a container file by position: header and tag are read first, into a Frame, and the
 * ciphertext is what lies between them. read_container_file loads that body too, for
 * open_container_file to decrypt where it lies. container_id_of stops after the frame, so its cost
 * does not grow with the file.
 */
#include "vault/container_file.h"

#include <algorithm>

namespace quilby {
namespace {

// 16 + 12 + 16 = 44 bytes, a container around no plaintext. frame_of refuses anything smaller,
// which keeps the unsigned subtractions from `size` from wrapping.
constexpr std::uint64_t EMPTY_CONTAINER = HEADER_BYTES + TAG_BYTES;

struct Frame {
  std::array<std::uint8_t, HEADER_BYTES> header{};
  Tag tag{};
};

std::optional<Frame> frame_of(const ReadOnlyFile& file, std::uint64_t size) {
  Frame frame;
  if (size < EMPTY_CONTAINER || file.read_at(0, frame.header) != frame.header.size() ||
      file.read_at(size - TAG_BYTES, frame.tag) != frame.tag.size()) {
    return std::nullopt;
  }
  return frame;
}

}  // namespace

// Works the file size back from the body: 1000 body bytes give 1044, the size container_id_of
// takes from the file itself, so both ids compare equal.
ContainerId ContainerFile::id() const { return ContainerId{nonce, tag, body.size() + EMPTY_CONTAINER}; }

std::optional<ContainerFile> read_container_file(const std::filesystem::path& path) {
  const ReadOnlyFile file(path);
  const std::uint64_t size = file.size();
  const std::optional<Frame> frame = frame_of(file, size);
  if (!frame) return std::nullopt;
  ContainerFile read;
  std::copy_n(frame->header.begin(), SALT_BYTES, read.salt.begin());
  std::copy_n(frame->header.begin() + SALT_BYTES, NONCE_BYTES, read.nonce.begin());
  read.tag = frame->tag;
  read.body = SqliteBuffer(static_cast<std::size_t>(size - EMPTY_CONTAINER));
  // A short read means the file shrank after its size was taken; the partial body is dropped.
  if (file.read_at(HEADER_BYTES, read.body.span()) != read.body.size()) return std::nullopt;
  return read;
}

bool open_container_file(ContainerFile& file, const Key& key) {
  return open_body_in_place(file.nonce, file.body.span(), file.tag, key);
}

std::optional<ContainerId> container_id_of(const ReadOnlyFile& file) {
  const std::uint64_t size = file.size();
  const std::optional<Frame> frame = frame_of(file, size);
  if (!frame) return std::nullopt;
  ContainerId id{{}, frame->tag, size};
  std::copy_n(frame->header.begin() + SALT_BYTES, NONCE_BYTES, id.nonce.begin());
  return id;
}

}  // namespace quilby
