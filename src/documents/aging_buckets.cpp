/*
 * Sorts balances by how many days lie between a due date and an as-of date, and turns the sums
 * into JSON. Both dates pass through day_of to become day counts, and days_past_due subtracts
 * them; aging_bucket and days_overdue build on that result and take a missing one as 0. The index
 * from aging_bucket is what AgingTotals::add expects, and the same index picks key, label and sum
 * in the JSON builders, so the key and label arrays must keep one order.
 */
#include "documents/aging_buckets.h"

#include <chrono>
#include <optional>


namespace quilby {

namespace {

// Stored dates are canonical ISO text; anything else, or a day that does not exist, is none.
std::optional<std::chrono::sys_days> day_of(std::string_view iso) {
  if (iso.size() != 10 || iso[4] != '-' || iso[7] != '-') return std::nullopt;
  int digits[8];
  int n = 0;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (iso[i] < '0' || iso[i] > '9') return std::nullopt;
    digits[n++] = iso[i] - '0';
  }
  // The digits sit here without their dashes: 0-3 year, 4-5 month, 6-7 day. 2026-02-30 passes the
  // digit test and is turned down only by ok() below.
  const std::chrono::year_month_day date{
      std::chrono::year{digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3]},
      std::chrono::month{static_cast<unsigned>(digits[4] * 10 + digits[5])},
      std::chrono::day{static_cast<unsigned>(digits[6] * 10 + digits[7])}};
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_days{date};
}

}  // namespace

std::optional<long long> days_past_due(std::string_view due_date, std::string_view as_of) {
  const auto due = day_of(due_date);
  const auto on = day_of(as_of);
  if (!due || !on) return std::nullopt;
  return (*on - *due).count();
}

std::size_t aging_bucket(std::string_view due_date, std::string_view as_of) {
  // Due 2026-01-31 as of 2026-03-02 is 30 days, bucket 1; one day later is 31, bucket 2.
  const long long days = days_past_due(due_date, as_of).value_or(0);
  if (days <= 0) return 0;
  if (days <= 30) return 1;
  if (days <= 60) return 2;
  if (days <= 90) return 3;
  return 4;
}

long long days_overdue(std::string_view due_date, std::string_view as_of) {
  const long long days = days_past_due(due_date, as_of).value_or(0);
  return days > 0 ? days : 0;
}

void AgingTotals::add(std::size_t bucket, Cents amount) {
  // The index is not checked, so it must be below AGING_BUCKET_COUNT. Bucket and total grow by the
  // same amount, which keeps the total equal to the sum of the buckets.
  cents[bucket] = add_cents(cents[bucket], amount);
  total = add_cents(total, amount);
}

void AgingTotals::add(const AgingTotals& other) {
  for (std::size_t i = 0; i < AGING_BUCKET_COUNT; ++i) cents[i] = add_cents(cents[i], other.cents[i]);
  total = add_cents(total, other.total);
}

Json aging_bucket_keys() {
  Json keys = Json::array();
  for (std::string_view key : AGING_BUCKET_KEYS) keys.push_back(key);
  return keys;
}

Json aging_bucket_labels() {
  Json labels = Json::object();
  for (std::size_t i = 0; i < AGING_BUCKET_COUNT; ++i) labels[std::string(AGING_BUCKET_KEYS[i])] = AGING_BUCKET_LABELS[i];
  return labels;
}

Json aging_bucket_amounts(const AgingTotals& totals) {
  Json amounts = Json::object();
  for (std::size_t i = 0; i < AGING_BUCKET_COUNT; ++i) {
    amounts[std::string(AGING_BUCKET_KEYS[i])] = from_cents(totals.cents[i]);
  }
  return amounts;
}

Json aging_columns(const AgingTotals& totals) {
  Json columns = Json::array();
  for (std::size_t i = 0; i < AGING_BUCKET_COUNT; ++i) {
    columns.push_back({{"key", AGING_BUCKET_KEYS[i]},
                       {"label", AGING_BUCKET_LABELS[i]},
                       {"amount", from_cents(totals.cents[i])},
                       {"amount_text", money_text(totals.cents[i])}});
  }
  return columns;
}

}  // namespace quilby
