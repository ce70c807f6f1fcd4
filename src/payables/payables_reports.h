#pragma once
// The payables reports: what is owed to each vendor by age (AP aging), and
// the open bills sorted into the windows in which they fall due (cash
// requirements). Balances are today's: total less paid less credited.
// Call inside the caller's transaction.

#include <string>

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "documents/party_aging.h"

namespace quilby {

Aging compute_ap_aging(SQLite::Database& db, const std::string& as_of, AgingView view = AgingView::open_today);

// {as_of, buckets, labels, vendors: [{vendor_name, buckets, total}], totals, grand_total}.
Json ap_aging_json(const Aging& aging);
Json ap_aging_page_values(const Aging& aging, const std::string& date_format);

// The cash window of a due date seen from `as_of`: "overdue" (past due),
// "week" (0 to 7 days), "d30" (8 to 30) or "later" (beyond, or unreadable).
std::string cash_window(const std::string& due_date, const std::string& as_of);

// {as_of, buckets, labels, sections: {key: {total, items}}, grand_total}.
Json compute_cash_requirements(SQLite::Database& db, const std::string& as_of);

// The same with the printed texts a page shows.
Json cash_requirements_page_values(const Json& report, const std::string& date_format);

}  // namespace quilby
