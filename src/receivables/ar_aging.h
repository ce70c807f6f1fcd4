#pragma once
// The accounts-receivable aging: every open invoice's current balance,
// grouped by customer and aged into the shared buckets from an as-of date.
// Call inside the caller's transaction.

#include <string>

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "documents/party_aging.h"

namespace quilby {

// The as-of date only sets where days past due count from: invoices dated
// after it are included, at today's balances.
Aging compute_ar_aging(SQLite::Database& db, const std::string& as_of, AgingView view = AgingView::open_today);

// {as_of, buckets, labels, customers: [{customer_id, customer_name, buckets, total}], totals, grand_total}.
Json ar_aging_json(const Aging& aging);

// The JSON values with the printed texts the page shows beside them, the
// as-of date in `date_format`.
Json ar_aging_page_values(const Aging& aging, const std::string& date_format);

}  // namespace quilby
