#include "receivables/ar_aging.h"

#include <algorithm>
#include <cctype>
#include <map>

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"
#include "documents/document_balance.h"
#include "documents/printed_money.h"
#include "settings/display_dates.h"

namespace quilby {

namespace {

constexpr const char* NO_CUSTOMER = "(no customer)";

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

Json customer_row(const CustomerAging& customer) {
  return {{"customer_id", customer.customer_id ? Json(*customer.customer_id) : Json()},
          {"customer_name", customer.name},
          {"buckets", aging_bucket_amounts(customer.totals)},
          {"total", from_cents(customer.totals.total)}};
}

}  // namespace

ArAging compute_ar_aging(SQLite::Database& db, const std::string& as_of) {
  SQLite::Statement query(db,
                          "SELECT i.customer_id, p.name, i.due_date, " + balance_sql(INVOICE_KIND, "i") +
                              " FROM invoices i LEFT JOIN payees p ON p.id = i.customer_id "
                              "WHERE i.status = 'open' AND " + balance_sql(INVOICE_KIND, "i") + " > 0 ORDER BY i.id");
  ArAging aging{as_of, {}, {}};
  std::map<std::optional<std::int64_t>, std::size_t> index_of;
  while (query.executeStep()) {
    std::optional<std::int64_t> customer_id;
    if (!query.getColumn(0).isNull()) customer_id = query.getColumn(0).getInt64();
    auto [it, added] = index_of.try_emplace(customer_id, aging.customers.size());
    if (added) {
      std::string name = column_text(query.getColumn(1));
      if (!customer_id || name.empty()) name = NO_CUSTOMER;
      aging.customers.push_back({customer_id, std::move(name), {}});
    }
    const std::size_t bucket = aging_bucket(column_text(query.getColumn(2)), as_of);
    const Cents balance = query.getColumn(3).getInt64();
    aging.customers[it->second].totals.add(bucket, balance);
    aging.totals.add(bucket, balance);
  }
  std::vector<std::pair<std::string, std::size_t>> keys;
  for (std::size_t i = 0; i < aging.customers.size(); ++i) keys.emplace_back(lower(aging.customers[i].name), i);
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<CustomerAging> sorted;
  sorted.reserve(keys.size());
  for (const auto& key : keys) sorted.push_back(std::move(aging.customers[key.second]));
  aging.customers = std::move(sorted);
  return aging;
}

Json ar_aging_json(const ArAging& aging) {
  Json rows = Json::array();
  for (const CustomerAging& customer : aging.customers) rows.push_back(customer_row(customer));
  return {{"as_of", aging.as_of},
          {"buckets", aging_bucket_keys()},
          {"labels", aging_bucket_labels()},
          {"customers", std::move(rows)},
          {"totals", aging_bucket_amounts(aging.totals)},
          {"grand_total", from_cents(aging.totals.total)}};
}

Json ar_aging_page_values(const ArAging& aging, const std::string& date_format) {
  Json values = ar_aging_json(aging);
  for (std::size_t i = 0; i < aging.customers.size(); ++i) {
    Json& row = values["customers"][i];
    row["columns"] = aging_columns(aging.customers[i].totals);
    put_printed_money(row, "total", aging.customers[i].totals.total);
  }
  values["as_of_shown"] = format_iso(aging.as_of, date_format);
  values["total_columns"] = aging_columns(aging.totals);
  put_printed_money(values, "grand_total", aging.totals.total);
  values["column_labels"] = Json::array();
  for (std::string_view label : AGING_BUCKET_LABELS) values["column_labels"].push_back(label);
  return values;
}

}  // namespace quilby
