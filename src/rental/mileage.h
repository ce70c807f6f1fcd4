#pragma once
// The mileage log: reading and checking a trip body, and listing, creating,
// replacing and deleting trips with their audit rows. Functions that take a
// connection run inside the caller's transaction (get_db), under the lock.

#include <cstdint>
#include <string>

#include <SQLiteCpp/Database.h>

#include "books/money.h"
#include "base/json.h"

namespace quilby {

inline constexpr char NO_PROPERTY_LABEL[] = "(no property)";

struct TripInput {
  std::string trip_date{};  // canonical ISO
  std::string property_tag{};
  std::string purpose{};
  double miles = 0;
  double rate_cpm = 0;  // the table's for the date when none was given
  Cents amount_cents = 0;
  std::string vehicle{};
  std::string notes{};
};

// Refuses (400) with the first failing rule: date, miles, rate, purpose.
TripInput read_trip(const Json& body);

// The year's trips by date and id, the totals, the totals per property, the
// posting markers (each saying whether its entry still exists) and today's rate.
Json list_trips(SQLite::Database& db, int year);

// The values of the printed log of a year.
Json mileage_page(SQLite::Database& db, int year);

// Create applies the company's Segment requirement; replace does not.
std::int64_t create_trip(SQLite::Database& db, const TripInput& trip);
// 404 "That trip no longer exists." when no trip has that id.
void replace_trip(SQLite::Database& db, std::int64_t id, const TripInput& trip);
void delete_trip(SQLite::Database& db, std::int64_t id);

// A trip as the API shows it.
Json trip_json(SQLite::Statement& row);

// Miles rounded to one decimal, as every total shows them.
double tenth_of_mile(double miles);

}  // namespace quilby
