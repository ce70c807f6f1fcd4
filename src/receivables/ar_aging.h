#pragma once
// The accounts-receivable aging: every open invoice's current balance,
// grouped by customer and aged into the shared buckets from an as-of date.
// Call inside the caller's transaction.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "documents/aging_buckets.h"

namespace quilby {

struct CustomerAging {
  std::optional<std::int64_t> customer_id;  // none for invoices without a customer
  std::string name;
  AgingTotals totals;
};

struct ArAging {
  std::string as_of;
  std::vector<CustomerAging> customers;  // by name without regard to letter case
  AgingTotals totals;
};

// The as-of date only sets where days past due count from: invoices dated
// after it are included, at today's balances.
ArAging compute_ar_aging(SQLite::Database& db, const std::string& as_of);

// {as_of, buckets, labels, customers: [{customer_id, customer_name, buckets, total}], totals, grand_total}.
Json ar_aging_json(const ArAging& aging);

// The JSON values with the printed texts the page shows beside them, the
// as-of date in `date_format`.
Json ar_aging_page_values(const ArAging& aging, const std::string& date_format);

}  // namespace quilby
