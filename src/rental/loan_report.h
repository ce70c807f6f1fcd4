#pragma once
// The values of the printable loans page for one tax year: every loan with
// the year's payments and sums, and the totals over all loans. Call inside
// the caller's transaction (get_db).

#include <SQLiteCpp/Database.h>

#include "base/json.h"

namespace quilby {

// Money comes as decimal numbers and, for the page's markup, as "1,234.50"
// text beside each (the key with "_text" appended).
Json loans_report(SQLite::Database& db, int year);

}  // namespace quilby
