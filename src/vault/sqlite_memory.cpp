#include "vault/sqlite_memory.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

#include "vault/bytes.h"

namespace quilby {

namespace {

sqlite3_mem_methods library{};

void wiping_free(void* block) {
  if (block == nullptr) return;
  wipe_bytes(block, static_cast<std::size_t>(library.xSize(block)));
  library.xFree(block);
}

// A fresh block and a copy, so the old one is wiped as any freed block is.
void* wiping_realloc(void* block, int size) {
  if (block == nullptr) return library.xMalloc(size);
  void* moved = library.xMalloc(size);
  if (moved == nullptr) return nullptr;
  std::memcpy(moved, block, static_cast<std::size_t>(std::min(size, library.xSize(block))));
  wiping_free(block);
  return moved;
}

}  // namespace

void wipe_sqlite_memory_on_free() {
  if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &library) != SQLITE_OK) return;
  sqlite3_mem_methods wiping = library;
  wiping.xFree = wiping_free;
  wiping.xRealloc = wiping_realloc;
  sqlite3_config(SQLITE_CONFIG_MALLOC, &wiping);
}

}  // namespace quilby
