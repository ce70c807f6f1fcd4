// The journal and the chart of accounts as CSV text for the downloads. Read
// only; call inside the caller's get_db transaction.
#pragma once

#include <optional>
#include <string>

#include <SQLiteCpp/Database.h>

namespace quilby {

// One record per journal line of the entries dated within [start, end]
// (either bound optional, compared as text), by entry date, entry id, line id.
std::string journal_csv(SQLite::Database& db, const std::optional<std::string>& start,
                        const std::optional<std::string>& end);

// The same text a run of entries at a time, so that a download holds only one
// run in memory: each part continues after the last entry of the one before.
class JournalParts {
 public:
  static constexpr int ENTRIES_PER_PART = 2000;
  JournalParts(std::optional<std::string> start, std::optional<std::string> end);
  // Appends the next part (the header first); false once the last part is out.
  bool next(SQLite::Database& db, std::string& out);

 private:
  std::optional<std::string> end_;
  std::string after_date_;  // the entries after (after_date_, after_id_) remain
  std::int64_t after_id_ = 0;
  bool started_ = false;
};

// Code, Name, Type, Description of every active account, by code as text.
std::string chart_csv(SQLite::Database& db);

}  // namespace quilby
