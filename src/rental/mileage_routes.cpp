/*
 * Maps the mileage URLs to the trip log, the rate table and the yearly posting. Each handler reads
 * and checks its input first, then does its database work inside one get_db call, and builds the
 * answer from what that returns. Refusals are thrown as exceptions, from here or from the
 * functions called. Only the rate lookup needs no database.
 */
#include "rental/mileage_routes.h"

#include <string>

#include "books/dates.h"
#include "base/json_fields.h"
#include "base/text.h"
#include "ledger/json_body.h"
#include "rental/mileage.h"
#include "rental/mileage_posting.h"
#include "rental/mileage_rates.h"
#include "shell/pages.h"
#include "base/refusal.h"
#include "vault/get_db.h"

namespace quilby {

namespace {

// A year of four digits, else `fallback`.
int year_or(const std::optional<std::string>& value, int fallback) {
  // Anything else falls back without an error, so "24" or "abc" shows the fallback year. This
  // suits the handlers that only read; post_mileage refuses a bad year.
  const auto year = value ? parse_whole_number(*value) : std::nullopt;
  return year && *year >= 1000 && *year <= 9999 ? static_cast<int>(*year) : fallback;
}

Answer list_mileage(Request& request) {
  const int year = year_or(request.query_value("year"), current_year());
  return Answer::json(get_db([&](SQLite::Database& db) { return list_trips(db, year); }));
}

Answer mileage_rate(Request& request) {
  // Without a date the rate of today is given. A date outside the table is still a valid question
  // and gets a null rate, while text that is no date is refused.
  const std::string asked = request.query_value("date").value_or(today_iso());
  const auto date = parse_iso_date(asked);
  if (!date) throw bad_request("Invalid date '" + asked + "'.");
  const auto rate = rate_for(*date);
  return Answer::json({{"date", *date}, {"rate_cpm", rate ? Json(*rate) : Json(nullptr)}});
}

Answer create_mileage(Request& request) {
  // The body is checked before get_db, so a refused trip never reaches the database.
  const TripInput trip = read_trip(object_body(request));
  const std::int64_t id = get_db([&](SQLite::Database& db) { return create_trip(db, trip); });
  // The amount was calculated by read_trip; returning it tells the caller what was stored.
  return Answer::success({{"id", id}, {"amount", from_cents(trip.amount_cents)}});
}

Answer replace_mileage(Request& request) {
  const std::int64_t id = request.int_param("id");
  // All fields are replaced: one left out of the body is stored as its default or refused, not
  // kept from the old trip.
  const TripInput trip = read_trip(object_body(request));
  get_db([&](SQLite::Database& db) { replace_trip(db, id, trip); });
  return Answer::success();
}

Answer delete_mileage(Request& request) {
  const std::int64_t id = request.int_param("id");
  get_db([&](SQLite::Database& db) { delete_trip(db, id); });
  return Answer::success();
}

Answer post_mileage(Request& request) {
  const Json body = object_body(request);
  // Defaults to last year, the latest one that is complete. A year sent as null counts as not
  // sent.
  int year = current_year() - 1;
  if (auto value = body.find("year"); value != body.end() && !value->is_null()) {
    const auto asked = whole_number(*value);
    // Refused rather than replaced by the default, because a wrong guess here would write ledger
    // entries for another year.
    if (!asked || *asked < 1000 || *asked > 9999) throw bad_request("Which year?");
    year = static_cast<int>(*asked);
  }
  // All properties are posted in a single get_db call, so an error in one undoes the others as
  // well.
  const MileagePostingResult result = get_db([&](SQLite::Database& db) { return post_mileage_year(db, year); });
  Json posted = Json::array();
  for (const PostedMileage& p : result.posted) {
    posted.push_back({{"property_tag", p.property_tag}, {"amount", from_cents(p.amount_cents)}, {"miles", p.miles},
                      {"transaction_id", p.transaction_id}});
  }
  Json answer = {{"year", year}, {"posted", posted}, {"already_posted", result.already_posted}};
  // Present only when the year has no trips; both lists are then empty.
  if (result.message) answer["message"] = *result.message;
  return Answer::success(answer);
}

Answer mileage_report(Request& request) {
  // The report defaults to last year, whereas list_mileage defaults to the current one.
  const int year = year_or(request.query_value("year"), current_year() - 1);
  // The page's values are complete before rendering starts, so the template is rendered after
  // get_db has returned.
  return render_page("mileage.html", get_db([&](SQLite::Database& db) { return mileage_page(db, year); }));
}

}  // namespace

void register_mileage_routes(Router& r) {
  r.get("/api/mileage",            "list_mileage",    list_mileage);
  r.get("/api/mileage/rate",       "mileage_rate",    mileage_rate);
  r.post("/api/mileage",           "create_mileage",  create_mileage);
  r.put("/api/mileage/<int:id>",   "update_mileage",  replace_mileage);
  r.del("/api/mileage/<int:id>",   "delete_mileage",  delete_mileage);
  r.post("/api/mileage/post",      "post_mileage",    post_mileage);
  r.get("/reports/mileage",        "mileage_report",  mileage_report);
}

}  // namespace quilby
