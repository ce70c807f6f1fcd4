#pragma once
// Days rented at a fair price and days of personal use, per property and tax
// year, for the rental tax forms. A missing count is "not recorded", which is
// not zero. Functions take the caller's connection and run in its transaction.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "base/json.h"

namespace quilby {

struct PropertyDays {
  std::string property_tag;
  std::int64_t year = 0;
  std::optional<std::int64_t> fair_days;
  std::optional<std::int64_t> personal_days;
};

// The `year` query value: absent means the calendar year before today's;
// 400 "year must be a number" when it is not a whole number.
std::int64_t property_days_year(const std::optional<std::string>& query_value);

// The year's rows ordered by tag.
std::vector<PropertyDays> list_property_days(SQLite::Database& db, std::int64_t year);

// The save body read and checked in order: tag, year, fair count, personal
// count. A count that is null, '' or 'null' is not recorded; otherwise it must
// be a whole number from 0 to 366.
PropertyDays property_days_input(const Json& body);

// Inserts the tag's row for the year or replaces its counts, with its audit row.
void save_property_days(SQLite::Database& db, const PropertyDays& days);

}  // namespace quilby
