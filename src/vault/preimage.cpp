#include "vault/preimage.h"

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>

#include "books/schema.h"
#include "shell/log.h"
#include "vault/error_name.h"
#include "vault/image_copies.h"
#include "vault/key.h"
#include "vault/sqlite_image.h"
#include "vault/working_db.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;

// The request's preimage_path names either a file (file mode) or the one
// in-memory slot below by its marker; a fresh request starts with neither.
constexpr std::string_view MEMORY_MARK = "memory:";

struct MemoryPreimage {
  std::string mark;
  ImageCopy copy;
};

std::optional<MemoryPreimage> slot;
std::atomic<std::uint64_t> serial{0};

bool is_memory_mark(const std::string& path) { return path.starts_with(MEMORY_MARK); }

fs::path copy_of_working_file(const fs::path& working) {
  const fs::path folder = working.has_parent_path() ? working.parent_path() : fs::path(".");
  for (;;) {
    fs::path copy = folder / ("preimage." + random_hex(8) + ".db");
    std::error_code ec;
    if (fs::exists(copy, ec)) continue;
    fs::copy_file(working, copy);
    fs::last_write_time(copy, fs::last_write_time(working));
    return copy;
  }
}

ImageCopy copy_of_mem_conn() {
  if (const std::optional<ByteView> live = live_image(mem_conn())) return take_image_copy(*live);
  Bytes image = serialize_conn(mem_conn());
  const std::size_t size = image.size();
  return ImageCopy{std::move(image), 0, size};
}

}  // namespace

void capture_preimage(RequestContext& context) {
  if (!context.preimage_path.empty()) return;
  switch (db_mode()) {
    case DbMode::memory: {
      std::string mark = std::string(MEMORY_MARK) + std::to_string(++serial);
      slot = MemoryPreimage{mark, copy_of_mem_conn()};
      context.preimage_path = std::move(mark);
      break;
    }
    case DbMode::file: {
      const fs::path working = working_db_path();
      std::error_code ec;
      if (fs::exists(working, ec)) context.preimage_path = copy_of_working_file(working).string();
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
      deserialize_into(mem_conn(), slot->copy.image());
      configure_connection(mem_conn());
      keep_image_copy(std::move(slot->copy));
      slot.reset();
      return true;
    }
    if (path.empty() || db_mode() != DbMode::file) return false;
    fs::rename(path, working_db_path());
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
      give_spare_buffer(std::move(slot->copy.buffer));
      slot.reset();
    }
  } else if (!path.empty()) {
    std::error_code ec;
    fs::remove(path, ec);
  }
  path.clear();
}

}  // namespace quilby
