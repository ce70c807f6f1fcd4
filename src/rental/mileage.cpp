/*
 * Reads trip bodies, stores trips in the mileage table and totals them by year and property tag.
 * read_trip turns JSON into a TripInput, which create_trip and replace_trip write through the same
 * bind_trip, each followed by an audit row. list_trips and mileage_page both start from
 * year_trips, which yields the year's rows and fills the totals in one pass, and join them by tag
 * with the markers from year_markers. Amounts stay in whole cents and miles stay unrounded until a
 * total is shown.
 */
#include "rental/mileage.h"

#include <charconv>
#include <cmath>
#include <map>

#include <SQLiteCpp/Statement.h>

#include "books/audit.h"
#include "books/dates.h"
#include "ledger/transaction_body.h"
#include "base/columns.h"
#include "base/json_fields.h"
#include "base/text.h"
#include "rental/mileage_rates.h"
#include "rental/record_fields.h"
#include "settings/segment_rule.h"
#include "base/refusal.h"

namespace quilby {

namespace {

constexpr const char* GONE = "That trip no longer exists.";
// trip_json reads these columns by position, so a change in their order or number has to be made
// there too. Callers append their own WHERE and ORDER BY.
constexpr const char* TRIP_COLUMNS =
    "SELECT id, trip_date, property_tag, purpose, miles, rate_cpm, amount_cents, vehicle, notes FROM mileage";

// A number, or text that reads whole as one; none for anything else.
std::optional<double> number_of(const Json& value) {
  if (value.is_number()) return value.get<double>();
  if (!value.is_string()) return std::nullopt;
  const std::string text = trimmed(value.get_ref<const std::string&>());
  double number = 0;
  // The parse has to end at the last character, so "12.5" is taken and "12.5 mi" is not.
  // from_chars also accepts "inf" and "nan", which is why the result is tested for being finite.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(number)) return std::nullopt;
  return number;
}

// Trip dates are ISO text, whose alphabetical order is date order for four-digit years, so
// comparing strings with these two bounds selects the year, both ends included.
std::string year_range_start(int year) { return std::to_string(year) + "-01-01"; }
std::string year_range_end(int year) { return std::to_string(year) + "-12-31"; }

// Fills the first eight placeholders. The INSERT and the UPDATE must both name their columns in
// this order; the UPDATE binds its id as the ninth.
void bind_trip(SQLite::Statement& statement, const TripInput& trip) {
  statement.bind(1, trip.trip_date);
  statement.bind(2, trip.property_tag);
  statement.bind(3, trip.purpose);
  statement.bind(4, trip.miles);
  statement.bind(5, trip.rate_cpm);
  statement.bind(6, trip.amount_cents);
  statement.bind(7, trip.vehicle);
  statement.bind(8, trip.notes);
}

std::string trip_summary(const TripInput& trip) {
  return shortest_decimal(trip.miles) + " miles on " + trip.trip_date + " \u2014 " + trip.purpose;
}

// Miles are summed as stored and rounded only on output, so rounding errors of single trips do not
// add up.
struct Totals {
  double miles = 0;
  Cents cents = 0;
};

// The year's trips as JSON, in order, with the totals per property tag.
Json year_trips(SQLite::Database& db, int year, std::map<std::string, Totals>& by_tag, Totals& all) {
  SQLite::Statement query(db, std::string(TRIP_COLUMNS) + " WHERE trip_date >= ? AND trip_date <= ? ORDER BY trip_date, id");
  query.bind(1, year_range_start(year));
  query.bind(2, year_range_end(year));
  Json trips = Json::array();
  while (query.executeStep()) {
    Json trip = trip_json(query);
    // A tag seen for the first time starts from zero totals. Trips without a property share the
    // empty tag.
    Totals& tag = by_tag[trip["property_tag"].get<std::string>()];
    // Each trip is added to its tag and to the year in the same step, from the stored cents rather
    // than from miles times rate, so the property amounts add up to the year's total.
    for (Totals* t : {&tag, &all}) {
      t->miles += trip["miles"].get<double>();
      t->cents = add_cents(t->cents, trip["amount_cents"].get<Cents>());
    }
    trips.push_back(std::move(trip));
  }
  return trips;
}

// The year's markers by tag, each with all its columns and whether its entry is still in the books.
std::map<std::string, Json> year_markers(SQLite::Database& db, int year) {
  SQLite::Statement query(db,
                          "SELECT m.*, EXISTS (SELECT 1 FROM transactions t WHERE t.id = m.transaction_id) AS entry_exists "
                          "FROM mileage_postings m WHERE m.year = ? ORDER BY m.property_tag");
  query.bind(1, year);
  std::map<std::string, Json> markers;
  for (Json& row : rows_json(query)) {
    // SQLite answers EXISTS with 0 or 1; this makes it a JSON boolean.
    row["entry_exists"] = row["entry_exists"] == 1;
    // The tag is copied out first because the next line moves the row away.
    const std::string tag = row["property_tag"];
    markers[tag] = std::move(row);
  }
  return markers;
}

}  // namespace

// Halves go away from zero: 12.25 becomes 122.5, rounds to 123 and comes back as 12.3.
double tenth_of_mile(double miles) { return std::round(miles * 10) / 10; }

// Expects a statement standing on a row selected with TRIP_COLUMNS. The amount is given twice:
// amount_cents is what year_trips and mileage_page calculate with, amount is the converted figure.
Json trip_json(SQLite::Statement& row) {
  const Cents cents = row.getColumn(6).getInt64();
  return {{"id", row.getColumn(0).getInt64()},      {"trip_date", column_text(row.getColumn(1))},
          {"property_tag", column_text(row.getColumn(2))}, {"purpose", column_text(row.getColumn(3))},
          {"miles", row.getColumn(4).getDouble()},  {"rate_cpm", row.getColumn(5).getDouble()},
          {"amount", from_cents(cents)},            {"amount_cents", cents},
          {"vehicle", column_text(row.getColumn(7))}, {"notes", column_text(row.getColumn(8))}};
}

// The date has to be settled before the rate, since a missing rate is looked up by date, and both
// miles and rate before the amount. Each failed check throws, so a returned trip has passed them
// all.
TripInput read_trip(const Json& body) {
  TripInput trip;
  const auto date = parse_iso_date(record_text(body, "trip_date"));
  if (!date) throw bad_request("A trip needs a date.");
  trip.trip_date = *date;

  // Missing miles leave the default of 0, which the check for positive miles below then refuses.
  if (!record_value_empty(body, "miles")) {
    const Json& sent = body.at("miles");
    const auto miles = number_of(sent);
    if (!miles) throw bad_request("Invalid miles " + shown_value(sent) + ".");
    trip.miles = *miles;
  }
  if (trip.miles <= 0) throw bad_request("How many miles?");
  if (trip.miles > 10000) throw bad_request("That is more than 10,000 miles in one trip \u2014 check the figure.");

  // An empty rate means the table's rate for the trip date: 2024-05-01 gets 67 cents. A date the
  // table does not cover is refused with a request to type the rate in. A rate that was sent is
  // used even when it differs from the table.
  if (record_value_empty(body, "rate_cpm")) {
    const auto rate = rate_for(trip.trip_date);
    if (!rate) {
      throw bad_request("Quilby does not know the standard mileage rate for " + trip.trip_date.substr(0, 4) +
                        ". Look the rate up on the IRS website and type it in.");
    }
    trip.rate_cpm = *rate;
  } else {
    const Json& sent = body.at("rate_cpm");
    const auto rate = number_of(sent);
    if (!rate) throw bad_request("Invalid rate " + shown_value(sent) + ".");
    if (*rate <= 0 || *rate > 200) throw bad_request("The rate is in cents per mile, such as 70.");
    trip.rate_cpm = *rate;
  }

  trip.purpose = record_text(body, "purpose");
  if (trip.purpose.empty()) {
    throw bad_request("What was the trip for? The IRS asks for the business purpose of each trip, so Quilby does too.");
  }
  trip.property_tag = record_text(body, "property_tag");
  trip.vehicle = record_text(body, "vehicle");
  trip.notes = record_text(body, "notes");
  // The amount is derived here and not read from the body, so it agrees with the miles and rate
  // stored beside it: 12.5 miles at 70 cents give 875 cents.
  trip.amount_cents = mileage_amount_cents(trip.miles, trip.rate_cpm);
  return trip;
}

Json list_trips(SQLite::Database& db, int year) {
  std::map<std::string, Totals> by_tag;
  Totals all;
  Json trips = year_trips(db, year, by_tag, all);
  Json by_property = Json::array();
  for (const auto& [tag, totals] : by_tag) {
    by_property.push_back({{"property_tag", tag}, {"miles", tenth_of_mile(totals.miles)}, {"amount", from_cents(totals.cents)}});
  }
  // Markers are listed for the whole year, including those of tags that have no trips left in it.
  Json posted = Json::array();
  for (auto& [tag, marker] : year_markers(db, year)) posted.push_back(std::move(marker));
  // This is the rate for today's date, whatever year is being listed, and null when the table has
  // none.
  const auto today = rate_for(today_iso());
  return {{"year", year},
          {"trips", std::move(trips)},
          {"total_miles", tenth_of_mile(all.miles)},
          {"total", from_cents(all.cents)},
          {"by_property", std::move(by_property)},
          {"posted", std::move(posted)},
          {"rate_today", today ? Json(*today) : Json(nullptr)}};
}

Json mileage_page(SQLite::Database& db, int year) {
  std::map<std::string, Totals> by_tag;
  Totals all;
  const Json trips = year_trips(db, year, by_tag, all);
  std::map<std::string, Json> markers = year_markers(db, year);
  std::map<std::string, Json> groups;  // by the text shown, so "(no property)" sorts as text
  for (const auto& [tag, totals] : by_tag) {
    const std::string shown = tag.empty() ? NO_PROPERTY_LABEL : tag;
    const auto marker = markers.find(tag);
    // Copied, not moved, because the marker is then extended with text for the page. Null stands
    // for a property not yet posted.
    Json posted = marker == markers.end() ? Json(nullptr) : marker->second;
    if (!posted.is_null()) posted["amount_text"] = money_text(posted.value("amount_cents", Cents{0}));
    // Values in a braced list are evaluated left to right, so has_posted is read before posted is
    // moved from. Putting the move first would break it.
    groups[shown] = {{"property", shown},      {"rows", Json::array()},
                     {"miles", tenth_of_mile(totals.miles)}, {"amount", from_cents(totals.cents)},
                     {"amount_text", money_text(totals.cents)}, {"has_posted", !posted.is_null()},
                     {"posted", std::move(posted)}};
  }
  // Each trip is copied so that the display texts can be added. The groups exist already, since
  // by_tag was filled from these same trips, and the rows keep their date and id order within a
  // group.
  for (Json trip : trips) {
    const std::string tag = trip["property_tag"];
    trip["amount_text"] = money_text(trip["amount_cents"].get<Cents>());
    trip["miles_text"] = shortest_decimal(trip["miles"].get<double>());
    groups[tag.empty() ? NO_PROPERTY_LABEL : tag]["rows"].push_back(std::move(trip));
  }
  Json list = Json::array(), rates = Json::array();
  for (auto& [shown, group] : groups) list.push_back(std::move(group));
  // The page shows the whole rate table, not just the rates of the year printed.
  for (const MileageRate& rate : MILEAGE_RATES) {
    rates.push_back({{"from", std::string(rate.from)}, {"to", std::string(rate.to)}, {"rate_cpm", rate.cents_per_mile},
                     {"rate_text", shortest_decimal(rate.cents_per_mile)}});
  }
  return {{"year", year},
          {"groups", std::move(list)},
          {"has_groups", !by_tag.empty()},
          {"total_miles", tenth_of_mile(all.miles)},
          {"total_amount", from_cents(all.cents)},
          {"total_amount_text", money_text(all.cents)},
          {"rates", std::move(rates)}};
}

std::int64_t create_trip(SQLite::Database& db, const TripInput& trip) {
  // Checked before anything is written, so a refused trip leaves neither a row nor an audit entry.
  if (auto error = segment_error(db, trip.property_tag)) throw bad_request(*error);
  SQLite::Statement insert(db,
                           "INSERT INTO mileage (trip_date, property_tag, purpose, miles, rate_cpm, amount_cents, "
                           "vehicle, notes) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  bind_trip(insert, trip);
  insert.exec();
  // Taken before the audit call, so that an insert made there cannot change the answer.
  const std::int64_t id = db.getLastInsertRowid();
  audit(db, "create", "mileage", id, trip_summary(trip));
  return id;
}

void replace_trip(SQLite::Database& db, std::int64_t id, const TripInput& trip) {
  SQLite::Statement update(db,
                           "UPDATE mileage SET trip_date = ?, property_tag = ?, purpose = ?, miles = ?, rate_cpm = ?, "
                           "amount_cents = ?, vehicle = ?, notes = ? WHERE id = ?");
  bind_trip(update, trip);
  update.bind(9, id);
  // exec answers the number of rows matched and updated. SQLite counts a row even when its new
  // values equal the old, so 0 means that no trip has this id.
  if (update.exec() == 0) throw not_found(GONE);
  audit(db, "update", "mileage", id, trip_summary(trip));
}

void delete_trip(SQLite::Database& db, std::int64_t id) {
  // The miles and date are read before the delete because the audit summary needs them afterwards;
  // the same read detects a missing trip.
  SQLite::Statement stored(db, "SELECT miles, trip_date FROM mileage WHERE id = ?");
  stored.bind(1, id);
  if (!stored.executeStep()) throw not_found(GONE);
  const std::string summary =
      "Removed " + shortest_decimal(stored.getColumn(0).getDouble()) + " miles on " + column_text(stored.getColumn(1));
  // Ends the read before the row is deleted. The summary already holds its own copy of the column
  // values.
  stored.reset();
  SQLite::Statement remove(db, "DELETE FROM mileage WHERE id = ?");
  remove.bind(1, id);
  remove.exec();
  audit(db, "delete", "mileage", id, summary);
}

}  // namespace quilby
