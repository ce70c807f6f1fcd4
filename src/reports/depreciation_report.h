#pragma once
// The depreciation report of a tax year: every depreciable item with its
// figures, grouped by property with each property's total and posting
// marker, and the sums over all items. Call inside the caller's transaction.

#include <SQLiteCpp/Database.h>

#include "base/json.h"

namespace quilby {

// The values of depreciation.html, and `properties`: the same groups as a
// list for the page (property_tag, items, total, posting or null, posted).
Json depreciation_report(SQLite::Database& db, int year);

}  // namespace quilby
