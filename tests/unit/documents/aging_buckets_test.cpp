// Which bucket a due date falls in and how many days overdue a statement shows, as a table.
#include <gtest/gtest.h>

#include "documents/aging_buckets.h"

namespace quilby {
namespace {

TEST(AgingBuckets, BoundariesCountCalendarDaysFromTheDueDate) {
  const struct {
    const char* due;
    std::string_view bucket;
    long long days_overdue;
  } cases[] = {
      {"2026-04-15", "current", 0},   {"2026-03-31", "current", 0},  {"2026-03-30", "d1_30", 1},
      {"2026-03-01", "d1_30", 30},    {"2026-02-28", "d31_60", 31},  {"2026-01-30", "d31_60", 60},
      {"2026-01-29", "d61_90", 61},   {"2025-12-31", "d61_90", 90},  {"2025-12-30", "d90_plus", 91},
      {"2016-03-31", "d90_plus", 3652},
      // A due date that cannot be read ages as current and is never overdue.
      {"someday", "current", 0},      {"", "current", 0},            {"2026-02-30", "current", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AGING_BUCKET_KEYS[aging_bucket(c.due, "2026-03-31")], c.bucket) << c.due;
    EXPECT_EQ(days_overdue(c.due, "2026-03-31"), c.days_overdue) << c.due;
  }
}

TEST(AgingBuckets, TotalsSumEachBucketAndTheWhole) {
  AgingTotals one;
  one.add(0, 1050);
  one.add(4, 25);
  AgingTotals both;
  both.add(one);
  both.add(4, 75);
  EXPECT_EQ(aging_bucket_amounts(both).dump(),
            R"({"current":10.5,"d1_30":0.0,"d31_60":0.0,"d61_90":0.0,"d90_plus":1.0})");
  EXPECT_EQ(both.total, 1150);
  EXPECT_EQ(aging_bucket_labels()["d1_30"], "1–30 days");
  EXPECT_EQ(aging_columns(both)[4].dump(),
            R"({"key":"d90_plus","label":"Over 90 days","amount":1.0,"amount_text":"1.00"})");
}

}  // namespace
}  // namespace quilby
