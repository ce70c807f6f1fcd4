#pragma once
// How a query reads an account's lines over a period in the detail's order
// (entry date, entry id, line id): through the account's own lines, each
// looked up in its entry and then all sorted, or through the period's
// entries in date order, which stops as soon as the lines wanted are read.

#include <cstdint>
#include <string>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "statements/account_totals.h"

namespace quilby {

enum class DetailWalk { account_lines, entries_by_date };

inline constexpr const char* DETAIL_ORDER = " ORDER BY t.date, t.id, l.id";

// " FROM ... WHERE ..." over lines `l` and entries `t`, with the values bound
// as ?1 account, ?2 start, ?3 end and, `by_property`, ?4 property.
std::string detail_lines_from(DetailWalk walk, bool by_property);

// Binds the values of detail_lines_from.
void bind_period(SQLite::Statement& query, std::int64_t account_id, const EntryFilter& period);

// The same through the entries by date, with no bound on their date: for a
// walk whose runs bound it (EntryRuns). ?1 account and, `by_property`, ?4 property.
std::string detail_lines_in_runs(bool by_property);

// The cheaper walk for the first `wanted` of an account's `lines` in the
// period: by date it reads about wanted / lines of the period's entries,
// through the lines about two reads a line.
DetailWalk cheaper_walk(SQLite::Database& db, const EntryFilter& period, std::int64_t lines, std::int64_t wanted);

}  // namespace quilby
