/*
 * Splits a period's entries into runs by looking up the last entry of each. The caller calls next,
 * adds condition to its own query, then calls bind. Both read the edges that next has just set, so
 * no further next may come between them.
 */
#include "statements/entry_runs.h"

#include <utility>

namespace quilby {

EntryRuns::EntryRuns(std::string start, std::optional<std::string> end, std::int64_t per_run)
    : end_(std::move(end)), per_run_(per_run), after_date_(std::move(start)) {}

bool EntryRuns::next(SQLite::Database& db) {
  if (started_) {
    after_date_ = last_date_;
    after_id_ = last_id_;
  }
  started_ = true;
  // Every id is above 0, so the first run begins at the start date itself.
  SQLite::Statement last(db, "SELECT date, id FROM transactions WHERE (date, id) > (?1, ?2)" +
                                 std::string(end_ ? " AND date <= ?3" : "") + " ORDER BY date, id LIMIT 1 OFFSET ?4");
  last.bind(1, after_date_);
  last.bind(2, after_id_);
  if (end_) last.bind(3, *end_);
  // At 5,000 a run this skips 4,999 entries and lands on the run's last one; no row means fewer
  // are left, so this run is the final one.
  last.bind(4, per_run_ - 1);
  more_ = last.executeStep();
  if (more_) {
    last_date_ = last.getColumn(0).getString();
    last_id_ = last.getColumn(1).getInt64();
  }
  return more_;
}

std::string EntryRuns::condition() const {
  return std::string(" AND (t.date, t.id) > (:run_after_date, :run_after_id)") +
         (more_ ? " AND (t.date, t.id) <= (:run_last_date, :run_last_id)" : end_ ? " AND t.date <= :run_end" : "");
}

// Follows the same branches as condition, since binding a name absent from the SQL throws.
void EntryRuns::bind(SQLite::Statement& query) const {
  query.bind(":run_after_date", after_date_);
  query.bind(":run_after_id", after_id_);
  if (more_) {
    query.bind(":run_last_date", last_date_);
    query.bind(":run_last_id", last_id_);
  } else if (end_) {
    query.bind(":run_end", *end_);
  }
}

}  // namespace quilby
