#pragma once
// Whole files read and copied in one pass: a sized read rather than a stream,
// and a copy the kernel makes (a clone where the file system shares blocks)
// rather than one through this process's memory.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "vault/bytes.h"

namespace quilby {

// The whole file, read with its size known in advance. Throws std::system_error.
Bytes read_file_bytes(const std::filesystem::path& path);

// Creates or truncates `path` (mode 0600) and writes `data` to it, without
// forcing it to storage. Throws std::system_error.
void write_file_bytes(const std::filesystem::path& path, ByteView data);

// Which file a path names and its state: equal identities mean the file was
// neither replaced nor written between the two looks.
struct FileIdentity {
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t modified_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> identity_of(const std::filesystem::path& path);

// A file open for reading, so that several reads and its identity all concern
// one and the same file even if its path is replaced meanwhile. Throws
// std::system_error.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const std::filesystem::path& path);
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile();

  std::uint64_t size() const;
  FileIdentity identity() const;
  // Fills `out` from `offset`: the count read, short only where the file ends.
  std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> out) const;

 private:
  friend void copy_file_synced(const ReadOnlyFile& from, const std::filesystem::path& to);
  std::filesystem::path path_;
  int fd_;
};

// Copies `from` to a new file `to` (which must not exist) and forces it to
// storage; the partial copy is removed on failure. Throws std::system_error.
void copy_file_synced(const std::filesystem::path& from, const std::filesystem::path& to);
// The same from a file already open: what it held when it was opened, even
// if its path names another file by now.
void copy_file_synced(const ReadOnlyFile& from, const std::filesystem::path& to);

}  // namespace quilby
