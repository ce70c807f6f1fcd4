#pragma once
// The values of the Schedule E page: the period's income and expenses per
// property column on the form's lines, the accounts whose line is a guess or
// "other", the day counts of the tax year and the totals. Reads only.

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "reports/tax_columns.h"

namespace quilby {

Json schedule_e_report(SQLite::Database& db, const TaxPeriod& period);

// The stored day counts of the year per property tag, and whether a property
// column lacks a row or its fair-rental count.
Json days_of_year(SQLite::Database& db, int year, const std::vector<std::string>& columns, bool& missing);

}  // namespace quilby
