#pragma once
// SQLite's integrity check of a whole database, shared among threads. Each
// thread reads the same content through its own read-only connection: the
// image a loaded connection holds (no copy) or the database file. Together,
// `quick_check` (every tree's structure and the use of every page) and
// `integrity_check(T)` of each table (its rows against its indexes and
// constraints) are the whole check.

#include <SQLiteCpp/Database.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace quilby {

class SplitIntegrityCheck {
 public:
  // Plans the parts on `db` and starts them; `db` may be read meanwhile but
  // must not change until `passed` returns. Never throws.
  explicit SplitIntegrityCheck(SQLite::Database& db) noexcept;
  SplitIntegrityCheck(const SplitIntegrityCheck&) = delete;
  SplitIntegrityCheck& operator=(const SplitIntegrityCheck&) = delete;

  // True when every part passed. False when one did not, or the check was
  // not shared (a small database, a single core): run the whole check on
  // `db` for its text.
  bool passed() noexcept;

 private:
  void work() noexcept;

  std::function<std::unique_ptr<SQLite::Database>()> open_reader_;
  std::vector<std::string> parts_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> failed_{false};
  bool started_ = false;
  std::vector<std::jthread> workers_;  // last: joined before the rest goes
};

}  // namespace quilby
