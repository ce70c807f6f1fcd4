/*
 * Answers the year-over-year and year-end review requests. The JSON and page handlers of a report
 * share one function that reads the query and runs the report through get_db, so both forms are
 * built from the same values. Unusable years fall back to a default instead of being refused.
 */
#include "reports/review_routes.h"

#include <charconv>

#include "books/dates.h"
#include "reports/year_end_review.h"
#include "reports/year_over_year.h"
#include "settings/display_dates.h"
#include "shell/pages.h"
#include "vault/get_db.h"

namespace quilby {

namespace {

// A query year: a whole number from 1 to 9999, else `fallback`.
int query_year(const std::optional<std::string>& value, int fallback) {
  if (!value) return fallback;
  int year = 0;
  const auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), year);
  // from_chars stops at the first character that is not a digit, so "2024x" yields 2024 but fails
  // the end test and takes the fallback.
  const bool whole = ec == std::errc() && end == value->data() + value->size();
  return whole && year >= 1 && year <= 9999 ? year : fallback;
}

int previous_year() { return current_year() - 1; }

Json comparison(const Request& request) {
  YearComparison asked;
  asked.year = query_year(request.query_value("year"), previous_year());
  // The default follows the year asked for, so year=2022 alone compares with 2021. The year must
  // therefore be settled first.
  asked.prior = query_year(request.query_value("prior"), asked.year - 1);
  // An absent or unknown basis means cash.
  asked.basis = request.query_value("basis") == "accrual" ? "accrual" : "cash";
  return get_db([&](SQLite::Database& db) { return year_over_year_report(db, asked); });
}

Json review(const Request& request) {
  const int year = query_year(request.query_value("year"), previous_year());
  return get_db([&](SQLite::Database& db) { return year_end_review_report(db, year); });
}

Answer year_over_year_json(Request& request) { return Answer::json(comparison(request)); }
Answer year_over_year_page(Request& request) { return render_page("year_over_year.html", comparison(request)); }
Answer year_end_review_json(Request& request) { return Answer::json(review(request)); }
// The page shows the date a finding opens with in the company's format; the JSON keeps it ISO.
Answer year_end_review_page(Request& request) {
  Json values = review(request);
  const std::string format = active_date_format();
  // Each finding must carry "date" and "what" as strings, since get throws on another type; an
  // empty date leaves the text alone.
  for (Json& finding : values["findings"]) {
    const std::string date = finding["date"].get<std::string>();
    std::string what = finding["what"].get<std::string>();
    // Only a leading date is swapped, and the rest of the sentence is kept from the end of the ISO
    // date onwards.
    if (!date.empty() && what.starts_with(date)) finding["what"] = format_iso(date, format) + what.substr(date.size());
  }
  return render_page("year_end_review.html", values);
}

}  // namespace

void register_review_routes(Router& r) {
  r.get("/api/reports/year-over-year",  "year_over_year_json",  year_over_year_json);
  r.get("/reports/year-over-year",      "year_over_year",       year_over_year_page);
  r.get("/api/reports/year-end-review", "year_end_review_json", year_end_review_json);
  r.get("/reports/year-end-review",     "year_end_review",      year_end_review_page);
}

}  // namespace quilby
