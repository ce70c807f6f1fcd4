/*
 * Builds the FROM and WHERE text for reading one account's lines, and chooses which table drives
 * the read. A query is prepared from that text first, and bind_period then fills its numbered
 * places. The aliases t and l must stay as they are, because DETAIL_ORDER sorts by them.
 */
#include "statements/detail_walk.h"

#include <SQLiteCpp/Statement.h>

#include "ledger/line_segment.h"

namespace quilby {

std::string detail_lines_from(DetailWalk walk, bool by_property) {
  // CROSS JOIN fixes which table is the outer loop; `+` keeps the account's
  // index out of the walk by date.
  const char* from =
      walk == DetailWalk::entries_by_date
          ? " FROM transactions t CROSS JOIN transaction_lines l ON l.transaction_id = t.id WHERE +l.account_id = ?1"
          : " FROM transaction_lines l CROSS JOIN transactions t ON t.id = l.transaction_id WHERE l.account_id = ?1";
  return std::string(from) + " AND t.date >= ?2 AND t.date <= ?3" + (by_property ? " AND " + LINE_SEGMENT_SQL + " = ?4" : std::string());
}

void bind_period(SQLite::Statement& query, std::int64_t account_id, const EntryFilter& period) {
  query.bind(1, account_id);
  query.bind(2, period.start);
  query.bind(3, period.end);
  // Must agree with the by_property used for the text: a ?4 left unbound is NULL and matches no
  // line.
  if (!period.property.empty()) query.bind(4, period.property);
}

std::string detail_lines_in_runs(bool by_property) {
  return std::string(" FROM transactions t CROSS JOIN transaction_lines l ON l.transaction_id = t.id "
                     "WHERE +l.account_id = ?1") +
         (by_property ? " AND t.property_tag = ?4" : "");
}

DetailWalk cheaper_walk(SQLite::Database& db, const EntryFilter& period, std::int64_t lines, std::int64_t wanted) {
  // Also keeps a zero divisor out of the estimate below.
  if (lines <= 0) return DetailWalk::account_lines;
  SQLite::Statement entries(db, "SELECT COUNT(*) FROM transactions WHERE date >= ? AND date <= ?");
  entries.bind(1, period.start);
  entries.bind(2, period.end);
  entries.executeStep();
  // With 1,000 lines, 100 wanted and 5,000 entries in the period this gives 500, under 2,000, so
  // the entries are walked; with 50 lines it gives 10,000 against 100, so the account's lines are.
  const double by_date = static_cast<double>(wanted) * static_cast<double>(entries.getColumn(0).getInt64()) /
                         static_cast<double>(lines);
  return by_date < 2.0 * static_cast<double>(lines) ? DetailWalk::entries_by_date : DetailWalk::account_lines;
}

}  // namespace quilby
