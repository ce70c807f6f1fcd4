/*
 * Turns requests about yearly day counts into checked values and keeps them as one row per
 * property tag and year. A save passes through property_days_input, which refuses a bad body
 * before save_property_days writes the row and its audit text. A count that was not recorded
 * travels as nullopt and is stored as NULL, so it stays distinct from a recorded 0.
 */
#include "ledger/property_days.h"

#include <SQLiteCpp/Statement.h>

#include "base/json_fields.h"
#include "base/refusal.h"
#include "base/text.h"
#include "books/audit.h"
#include "books/dates.h"

namespace quilby {

namespace {

// The length of a leap year. The refusal text in day_count spells the number out, so change both
// together.
constexpr std::int64_t MAX_DAYS = 366;

std::optional<std::int64_t> day_count(const Json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return std::nullopt;
  // Only these exact texts count as not recorded; anything else, 0 included, has to pass as a
  // number.
  if (it->is_string() && (*it == "" || *it == "null")) return std::nullopt;
  const std::optional<std::int64_t> days = whole_number(*it);
  if (!days) throw bad_request("Days must be a whole number.");
  if (*days < 0 || *days > MAX_DAYS) throw bad_request("Days must be between 0 and 366.");
  return days;
}

std::string count_text(const std::optional<std::int64_t>& days) {
  return days ? std::to_string(*days) : "None";
}

void bind_count(SQLite::Statement& statement, int index, const std::optional<std::int64_t>& days) {
  if (days) {
    statement.bind(index, *days);
  } else {
    // Binding an index without a value stores NULL.
    statement.bind(index);
  }
}

std::optional<std::int64_t> column_count(SQLite::Statement& row, int index) {
  // getInt64 reads NULL as 0, so the null test must come first to keep "not recorded" apart from
  // zero.
  if (row.getColumn(index).isNull()) return std::nullopt;
  return row.getColumn(index).getInt64();
}

}  // namespace

std::int64_t property_days_year(const std::optional<std::string>& query_value) {
  // On any day in 2025 an absent value gives 2024.
  if (!query_value) return current_year() - 1;
  const std::optional<std::int64_t> year = parse_whole_number(*query_value);
  if (!year) throw bad_request("year must be a number");
  return *year;
}

std::vector<PropertyDays> list_property_days(SQLite::Database& db, std::int64_t year) {
  SQLite::Statement query(db,
                          "SELECT property_tag, year, fair_days, personal_days FROM property_days "
                          "WHERE year = ? ORDER BY property_tag");
  query.bind(1, year);
  std::vector<PropertyDays> list;
  while (query.executeStep()) {
    list.push_back({query.getColumn(0).getString(), query.getColumn(1).getInt64(), column_count(query, 2),
                    column_count(query, 3)});
  }
  return list;
}

PropertyDays property_days_input(const Json& body) {
  PropertyDays days;
  auto tag = body.find("property_tag");
  // A tag that is not text is left empty and so gets the same refusal as a missing one.
  if (tag != body.end() && tag->is_string()) days.property_tag = trimmed(tag->get_ref<const std::string&>());
  if (days.property_tag.empty()) throw bad_request("A segment/property is required.");
  auto year = body.find("year");
  const std::optional<std::int64_t> year_number = year == body.end() ? std::nullopt : whole_number(*year);
  if (!year_number) throw bad_request("year must be a number");
  days.year = *year_number;
  days.fair_days = day_count(body, "fair_days");
  days.personal_days = day_count(body, "personal_days");
  return days;
}

void save_property_days(SQLite::Database& db, const PropertyDays& days) {
  // A conflict overwrites both counts, so a body that omits personal_days clears the one stored
  // before. The conflict target needs a unique index over property_tag and year.
  SQLite::Statement upsert(db,
                           "INSERT INTO property_days (property_tag, year, fair_days, personal_days) "
                           "VALUES (?, ?, ?, ?) "
                           "ON CONFLICT (property_tag, year) DO UPDATE SET fair_days = excluded.fair_days, "
                           "personal_days = excluded.personal_days, updated_at = datetime('now')");
  upsert.bind(1, days.property_tag);
  upsert.bind(2, days.year);
  bind_count(upsert, 3, days.fair_days);
  bind_count(upsert, 4, days.personal_days);
  upsert.exec();
  // Reads like "Elm 2024: fair=300 personal=None" when only the fair count was given.
  audit(db, "update", "property_days", std::nullopt,
        days.property_tag + " " + std::to_string(days.year) + ": fair=" + count_text(days.fair_days) +
            " personal=" + count_text(days.personal_days));
}

}  // namespace quilby
