#pragma once
// Consecutive runs of entries in (date, id) order within a period, so that a
// long answer is read a run at a time: each run continues after the last
// entry of the one before, whatever changed in between. Call inside the
// caller's transaction.

#include <cstdint>
#include <optional>
#include <string>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace quilby {

// How a long answer is cut: lines up to `whole_up_to` come in one part,
// more a run of `entries_per_part` entries at a time.
struct PartSizes {
  std::int64_t whole_up_to = 5000;
  std::int64_t entries_per_part = 5000;
};

class EntryRuns {
 public:
  // Entries dated from `start` (text compare; "" is the first) to `end`, when given.
  EntryRuns(std::string start, std::optional<std::string> end, std::int64_t per_run);

  // Moves to the next run; false when it is the last (which may be empty).
  bool next(SQLite::Database& db);

  // " AND ..." over entries `t`: the entries of the current run, the period
  // included, as the only bounds on their date so that the date index walks
  // just the run. Its values are named parameters, bound by bind().
  std::string condition() const;
  void bind(SQLite::Statement& query) const;

 private:
  std::optional<std::string> end_;
  std::int64_t per_run_;
  std::string after_date_;  // the run holds the entries after (after_date_, after_id_)
  std::int64_t after_id_ = 0;
  std::string last_date_;   // and up to (last_date_, last_id_) when more_
  std::int64_t last_id_ = 0;
  bool more_ = false;
  bool started_ = false;
};

}  // namespace quilby
