/*
 * Collects ZIP members as callbacks and lets libzip pull their bytes later. Adding a member only
 * registers a source; close() makes libzip open each producer, read it chunk by chunk and deflate
 * it, so a producer's failure shows up there and not when the member is added. The heap-allocated
 * MemberSource belongs to libzip once its source exists, and the FREE command deletes it. The
 * libzip handle stays set until a close succeeds, which is how the destructor knows whether to
 * discard.
 */
#include "vault/zip_writer.h"

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace quilby {

namespace {

// The state of one member's source while libzip reads it.
struct MemberSource {
  ZipMember member;
  std::optional<std::uint64_t> size;
  ZipChunks chunks;
  zip_error_t error{};
};

// Encrypted data barely deflates; its large members take the fastest level.
constexpr std::uint64_t LARGE_MEMBER = 1 << 20;

zip_int64_t member_callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* source = static_cast<MemberSource*>(state);
  try {
    switch (command) {
      case ZIP_SOURCE_OPEN:
        // Each open asks for a new producer, so a member that libzip opens again is read from its
        // first byte.
        source->chunks = source->member();
        return 0;
      case ZIP_SOURCE_READ:
        return static_cast<zip_int64_t>(source->chunks(std::span<char>(static_cast<char*>(data), length)));
      case ZIP_SOURCE_CLOSE:
        source->chunks = nullptr;
        return 0;
      case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        // Without the valid flag libzip takes the size as unknown, rather than as 0.
        if (source->size) {
          stat->size = *source->size;
          stat->valid |= ZIP_STAT_SIZE;
        }
        return 0;
      }
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&source->error, data, length);
      case ZIP_SOURCE_FREE:
        zip_error_fini(&source->error);
        delete source;
        return 0;
      case ZIP_SOURCE_SUPPORTS:
        // The list of commands is variadic and ends at -1. Seeking is not offered, so a member is
        // read front to back.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
      default:
        zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  } catch (const std::exception&) {
    // An exception must not unwind through libzip's C frames, so it becomes a source error and -1.
    zip_error_set(&source->error, ZIP_ER_READ, errno ? errno : EIO);
    return -1;
  }
}

}  // namespace

struct ZipWriter::Archive {
  zip_t* zip = nullptr;
  std::filesystem::path path;
  bool empty = true;
};

ZipWriter::ZipWriter(const std::filesystem::path& path) : archive_(std::make_unique<Archive>()) {
  archive_->path = path;
  int code = 0;
  archive_->zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_EXCL, &code);
  if (!archive_->zip) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const std::string reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw std::runtime_error("Cannot create " + path.filename().string() + ": " + reason);
  }
}

ZipWriter::~ZipWriter() {
  if (archive_->zip) zip_discard(archive_->zip);
}

void ZipWriter::add_text(const std::string& name, std::string content) {
  // std::function needs copyable captures; the shared pointer lets the copies use one text, which
  // lives until the source is freed.
  auto text = std::make_shared<std::string>(std::move(content));
  const std::uint64_t size = text->size();
  add_member(name, [text] {
    return ZipChunks([text, at = std::size_t{0}](std::span<char> out) mutable {
      // With 5 bytes left and a larger span this gives 5, and the next call gives 0, the end.
      const std::size_t n = std::min(out.size(), text->size() - at);
      std::memcpy(out.data(), text->data() + at, n);
      at += n;
      return n;
    });
  }, size);
}

void ZipWriter::add_member(const std::string& name, ZipMember member, std::optional<std::uint64_t> size) {
  auto* state = new MemberSource{std::move(member), size, nullptr, {}};
  zip_error_init(&state->error);
  zip_source_t* source = zip_source_function(archive_->zip, member_callback, state);
  if (!source) {
    // No source took the state over, so it is released here.
    zip_error_fini(&state->error);
    delete state;
    throw std::runtime_error("Cannot add " + name + ": " + zip_strerror(archive_->zip));
  }
  const zip_int64_t index = zip_file_add(archive_->zip, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    // A failed add leaves the source with the caller; freeing it sends FREE, which deletes the
    // state as well.
    zip_source_free(source);
    throw std::runtime_error("Cannot add " + name + ": " + zip_strerror(archive_->zip));
  }
  // A size of 1,048,576 gets level 1; one byte less, or an unknown size, gets the default.
  const zip_uint32_t level = size && *size >= LARGE_MEMBER ? 1 : 0;  // 0: libzip's default
  zip_set_file_compression(archive_->zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, level);
  archive_->empty = false;
}

void ZipWriter::close() {
  if (zip_close(archive_->zip) != 0) {
    const std::string reason = zip_strerror(archive_->zip);
    throw std::runtime_error("The archive could not be written: " + reason);
  }
  // A successful zip_close has freed the handle, so the destructor must not discard it.
  archive_->zip = nullptr;
  // libzip writes no file for an archive without members; an empty ZIP is
  // its end-of-directory record alone.
  if (archive_->empty) {
    static constexpr char end_record[22] = {'P', 'K', 5, 6};
    std::ofstream out(archive_->path, std::ios::binary | std::ios::trunc);
    out.write(end_record, sizeof end_record);
    // Flushing here brings out a write error that the stream's destructor would swallow.
    if (!out.flush()) throw std::runtime_error("The archive could not be written: " + archive_->path.filename().string());
  }
}

}  // namespace quilby
