#pragma once
// The five aging buckets that receivables and payables reports sort open
// balances into by days past due, and their sums. Pure functions, safe from
// any thread.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "books/money.h"

namespace quilby {

inline constexpr std::size_t AGING_BUCKET_COUNT = 5;
inline constexpr std::array<std::string_view, AGING_BUCKET_COUNT> AGING_BUCKET_KEYS{"current", "d1_30", "d31_60",
                                                                                    "d61_90", "d90_plus"};
inline constexpr std::array<std::string_view, AGING_BUCKET_COUNT> AGING_BUCKET_LABELS{
    "Current", "1–30 days", "31–60 days", "61–90 days", "Over 90 days"};

// Calendar days from `due_date` to `as_of` (both canonical ISO); none when either cannot be read.
std::optional<long long> days_past_due(std::string_view due_date, std::string_view as_of);

// The bucket index for a due date: current when it is due on or after the
// as-of date, and also when it cannot be read.
std::size_t aging_bucket(std::string_view due_date, std::string_view as_of);

// Days overdue as a statement shows them: 0 unless due strictly before the as-of date.
long long days_overdue(std::string_view due_date, std::string_view as_of);

struct AgingTotals {
  std::array<Cents, AGING_BUCKET_COUNT> cents{};
  Cents total = 0;

  void add(std::size_t bucket, Cents amount);
  void add(const AgingTotals& other);
};

// ["current", "d1_30", ...] in order.
Json aging_bucket_keys();
// key to label.
Json aging_bucket_labels();
// key to dollars.
Json aging_bucket_amounts(const AgingTotals& totals);
// What a printed page iterates: [{key, label, amount, amount_text}] in bucket order.
Json aging_columns(const AgingTotals& totals);

}  // namespace quilby
