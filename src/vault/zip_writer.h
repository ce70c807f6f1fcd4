#pragma once
// A ZIP file written with libzip, member by member, deflated. A member's
// bytes may come from a producer that is asked for them only while the
// archive is closed, so that a large member never lies in memory whole.
// One thread at a time per writer.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace quilby {

// Fills the span from the start of what is left; 0 at the end. Throws on a
// read failure.
using ZipChunks = std::function<std::size_t(std::span<char>)>;
// A fresh producer of a member's bytes from their beginning.
using ZipMember = std::function<ZipChunks()>;

class ZipWriter {
 public:
  // Creates `path`, which must not exist. Throws std::runtime_error.
  explicit ZipWriter(const std::filesystem::path& path);
  ~ZipWriter();  // a writer never closed discards the archive
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  void add_text(const std::string& name, std::string content);
  // `size`: the count of bytes the member will produce, when known.
  void add_member(const std::string& name, ZipMember member, std::optional<std::uint64_t> size = std::nullopt);
  // Writes every member and the directory; throws std::runtime_error with
  // libzip's reason (a full disk, a failed read of a member).
  void close();

 private:
  struct Archive;
  std::unique_ptr<Archive> archive_;
};

}  // namespace quilby
