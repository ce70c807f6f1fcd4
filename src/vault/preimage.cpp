#include "vault/preimage.h"

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>

#include "books/schema.h"
#include "shell/log.h"
#include "vault/container.h"
#include "vault/error_name.h"
#include "vault/file_bytes.h"
#include "vault/image_copies.h"
#include "vault/key.h"
#include "vault/snapshot_mark.h"
#include "vault/snapshot_restore.h"
#include "vault/sqlite_image.h"
#include "vault/working_db.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;

// The request's preimage_path names either a file (file mode) or one of the
// slots below by its marker; a fresh request starts with none.
constexpr std::string_view MEMORY_MARK = "memory:";
constexpr std::string_view SNAPSHOT_MARK = "snapshot:";

struct MemoryPreimage {
  std::string mark;
  ImageCopy copy;
};

// A file-mode working file that was exactly the verified snapshot: `<db>.enc`
// itself is the preimage, as long as it is still the file it was.
struct SnapshotPreimage {
  std::string mark;
  FileIdentity enc;
  timespec modified{};
};

std::optional<MemoryPreimage> slot;
std::optional<SnapshotPreimage> snapshot_slot;
// Shared by both kinds and raised before use, so marks run "memory:1", "snapshot:2" and so on; a
// request holding an old mark cannot match a slot filled later.
std::atomic<std::uint64_t> serial{0};

bool is_memory_mark(const std::string& path) { return path.starts_with(MEMORY_MARK); }
bool is_snapshot_mark(const std::string& path) { return path.starts_with(SNAPSHOT_MARK); }
std::string next_mark(std::string_view kind) { return std::string(kind) + std::to_string(++serial); }

// The working file holds what `<db>.enc` holds, with no journal beside it
// that SQLite could later play back over a restored file.
std::optional<SnapshotPreimage> snapshot_as_preimage(const fs::path& working) {
  fs::path journal = working;
  journal += "-journal";
  std::error_code ec;
  // An error while looking for the journal counts like a journal that is there, and the caller
  // falls back to a full copy.
  if (fs::exists(journal, ec) || ec || !file_matches_snapshot(working)) return std::nullopt;
  struct stat st {};
  const std::optional<FileIdentity> enc = identity_of(enc_path(working));
  if (!enc || ::stat(working.c_str(), &st) != 0) return std::nullopt;
  return SnapshotPreimage{next_mark(SNAPSHOT_MARK), *enc, st.st_mtim};
}

void restore_snapshot(const std::string& mark) {
  if (!snapshot_slot || snapshot_slot->mark != mark) throw std::logic_error("no such preimage");
  const fs::path working = working_db_path();
  // An identity that cannot be read differs too. Decrypting another file here would put back
  // contents the request never started from.
  if (identity_of(enc_path(working)) != snapshot_slot->enc) {
    throw std::runtime_error("The encrypted copy was replaced during the request; it is no preimage of it");
  }
  restore_working_file(working, db_key(), snapshot_slot->modified);
  snapshot_slot.reset();
  // The file holds the snapshot again: the next request needs no copy either.
  mark_file_snapshot(working);
}

fs::path copy_of_working_file(const fs::path& working) {
  // The copy stays in the folder of the working file because restore_preimage renames it into
  // place, and a rename cannot cross file systems.
  const fs::path folder = working.has_parent_path() ? working.parent_path() : fs::path(".");
  for (;;) {
    fs::path copy = folder / ("preimage." + random_hex(8) + ".db");
    std::error_code ec;
    if (fs::exists(copy, ec)) continue;
    fs::copy_file(working, copy);
    // The rename carries this time along, so the restored file shows its former modification time.
    fs::last_write_time(copy, fs::last_write_time(working));
    return copy;
  }
}

ImageCopy copy_of_mem_conn() {
  if (const std::optional<ByteView> live = live_image(mem_conn())) return take_image_copy(*live);
  Bytes image = serialize_conn(mem_conn());
  // Read before the move takes the vector's contents. The image starts at offset 0 here, while
  // persist_active keeps copies that start after HEADER_BYTES.
  const std::size_t size = image.size();
  return ImageCopy{std::move(image), 0, size};
}

}  // namespace

void capture_preimage(RequestContext& context) {
  // A second capture would store changes the request has already made.
  if (!context.preimage_path.empty()) return;
  switch (db_mode()) {
    case DbMode::memory: {
      std::string mark = next_mark(MEMORY_MARK);
      slot = MemoryPreimage{mark, copy_of_mem_conn()};
      context.preimage_path = std::move(mark);
      break;
    }
    case DbMode::file: {
      const fs::path working = working_db_path();
      std::error_code ec;
      if (!fs::exists(working, ec)) break;
      // The assignment also empties the slot when the file does not qualify, so an older entry
      // does not linger.
      if ((snapshot_slot = snapshot_as_preimage(working))) {
        context.preimage_path = snapshot_slot->mark;
      } else {
        context.preimage_path = copy_of_working_file(working).string();
      }
      break;
    }
    case DbMode::none:
      break;
  }
}

bool restore_preimage(RequestContext& context) {
  const std::string& path = context.preimage_path;
  try {
    if (is_memory_mark(path)) {
      if (!slot || slot->mark != path || db_mode() != DbMode::memory) return false;
      // A new connection, not the old one reloaded: SQLite keeps the
      // table-valued functions a statement used (json_each, pragma_table_info)
      // bound to the schema of the image they first ran on.
      ImageCopy copy = std::move(slot->copy);
      slot.reset();
      set_mem_conn(new_mem_conn(copy.image()));
      keep_image_copy(std::move(copy));
      return true;
    }
    if (path.empty() || db_mode() != DbMode::file) return false;
    if (is_snapshot_mark(path)) {
      restore_snapshot(path);
    } else {
      fs::rename(path, working_db_path());
    }
    context.preimage_path.clear();
    return true;
  } catch (const std::exception& error) {
    log()->critical(
        "Could not roll back the in-memory change after a persist failure — a retry may create a duplicate.\n{}: {}",
        error_name(error), error.what());
    return false;
  }
}

void drop_preimage(RequestContext& context) noexcept {
  std::string& path = context.preimage_path;
  if (is_memory_mark(path)) {
    if (slot && slot->mark == path) {
      // Handed on rather than freed: persist_active takes a spare buffer for the image it writes.
      give_spare_buffer(std::move(slot->copy.buffer));
      slot.reset();
    }
  } else if (is_snapshot_mark(path)) {
    if (snapshot_slot && snapshot_slot->mark == path) snapshot_slot.reset();
  } else if (!path.empty()) {
    std::error_code ec;
    fs::remove(path, ec);
  }
  path.clear();
}

}  // namespace quilby
