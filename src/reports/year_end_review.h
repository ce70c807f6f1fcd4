#pragma once
// The year-end review: the checks of one year in their fixed order, and the
// values of its page. Reads only; call inside the caller's transaction.

#include <SQLiteCpp/Database.h>

#include <vector>

#include "reports/year_end_checks.h"
#include "base/json.h"

namespace quilby {

// Every finding of the year in the order of the checks; none for a year
// without a single entry.
std::vector<Finding> year_end_findings(SQLite::Database& db, int year);

// year, findings, empty_year and threshold.
Json year_end_review_report(SQLite::Database& db, int year);

}  // namespace quilby
