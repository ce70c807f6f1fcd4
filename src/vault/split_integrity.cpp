#include "vault/split_integrity.h"

#include <sqlite3.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "vault/sqlite_image.h"

namespace quilby {
namespace {

// Below this many pages (8 MiB of 4 KiB pages) one thread is done sooner
// than several are started.
constexpr std::int64_t MIN_PAGES_TO_SHARE = 2048;
constexpr unsigned MAX_THREADS = 8;

std::string quoted(const std::string& name) {
  std::string text = "\"";
  for (const char c : name) text += c == '"' ? std::string("\"\"") : std::string(1, c);
  return text + "\"";
}

using ReaderOpener = std::function<std::unique_ptr<SQLite::Database>()>;

// Read-only connections to what `db` holds: its loaded image in place, or its file.
std::optional<ReaderOpener> readers_of(SQLite::Database& db) {
  if (const std::optional<ByteView> image = live_image(db)) {
    return [image = *image] {
      auto reader = std::make_unique<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE);
      deserialize_view(*reader, image);
      return reader;
    };
  }
  const char* file = sqlite3_db_filename(db.getHandle(), "main");
  sqlite3_vfs* vfs = nullptr;
  if (!file || !*file || sqlite3_file_control(db.getHandle(), "main", SQLITE_FCNTL_VFS_POINTER, &vfs) != SQLITE_OK ||
      !vfs) {
    return std::nullopt;
  }
  // The same file through the same file system layer as `db` reads it; not
  // memory-mapped, as each map would count in full towards resident memory.
  return [path = std::string(file), vfs_name = std::string(vfs->zName)] {
    return std::make_unique<SQLite::Database>(path, SQLite::OPEN_READONLY, 0, vfs_name);
  };
}

// Rows the table may hold (its largest rowid), times the trees to check.
std::int64_t weight_of(SQLite::Database& db, const std::string& table, std::int64_t indexes) {
  try {
    return db.execAndGet("SELECT COALESCE(MAX(rowid), 0) FROM " + quoted(table)).getInt64() * (indexes + 1);
  } catch (const std::exception&) {
    return 0;  // no rowid: its part runs last
  }
}

// The whole-file pass first, then each table's, the largest first, so that
// the threads end close together.
std::vector<std::string> parts_of(SQLite::Database& db) {
  std::vector<std::pair<std::int64_t, std::string>> tables;
  SQLite::Statement rows(db,
                         "SELECT t.name, (SELECT COUNT(*) FROM sqlite_schema i WHERE i.type = 'index' AND "
                         "i.tbl_name = t.name) FROM sqlite_schema t WHERE t.type = 'table'");
  while (rows.executeStep()) {
    const std::string name = rows.getColumn(0).getString();
    tables.emplace_back(weight_of(db, name, rows.getColumn(1).getInt64()), name);
  }
  std::stable_sort(tables.begin(), tables.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::string> parts{"PRAGMA quick_check"};
  for (const auto& table : tables) parts.push_back("PRAGMA integrity_check(" + quoted(table.second) + ")");
  return parts;
}

bool part_passes(SQLite::Database& reader, const std::string& part) {
  SQLite::Statement rows(reader, part);
  return rows.executeStep() && rows.getColumn(0).getString() == "ok" && !rows.executeStep();
}

}  // namespace

SplitIntegrityCheck::SplitIntegrityCheck(SQLite::Database& db) noexcept {
  try {
    const unsigned threads = std::min(std::thread::hardware_concurrency(), MAX_THREADS);
    if (threads < 2 || db.execAndGet("PRAGMA page_count").getInt64() < MIN_PAGES_TO_SHARE) return;
    std::optional<ReaderOpener> opener = readers_of(db);
    if (!opener) return;
    open_reader_ = std::move(*opener);
    parts_ = parts_of(db);
    started_ = true;
    for (unsigned i = 0; i < std::min<std::size_t>(threads, parts_.size()); ++i) {
      workers_.emplace_back([this] { work(); });
    }
  } catch (...) {
    failed_ = true;  // workers already started stop at their next part
  }
}

void SplitIntegrityCheck::work() noexcept {
  try {
    const std::unique_ptr<SQLite::Database> reader = open_reader_();
    for (std::size_t part = next_++; part < parts_.size() && !failed_; part = next_++) {
      if (!part_passes(*reader, parts_[part])) failed_ = true;
    }
  } catch (...) {
    failed_ = true;
  }
}

bool SplitIntegrityCheck::passed() noexcept {
  workers_.clear();  // joins
  return started_ && !failed_ && next_ >= parts_.size();
}

}  // namespace quilby
