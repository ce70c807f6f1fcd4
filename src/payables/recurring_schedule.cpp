/*
 * Moves ISO dates forward by whole periods, going from text to calendar values and back. Each
 * result leaves through written, which enforces the year limit.
 */
#include "payables/recurring_schedule.h"

#include <date/date.h>

#include "base/refusal.h"

namespace quilby {

namespace {

// Reads fixed positions, so the text must already be YYYY-MM-DD; the date is not checked here.
date::year_month_day parse(const std::string& iso) {
  return {date::year{std::stoi(iso.substr(0, 4))}, date::month{static_cast<unsigned>(std::stoi(iso.substr(5, 2)))},
          date::day{static_cast<unsigned>(std::stoi(iso.substr(8, 2)))}};
}

std::string written(const date::year_month_day& day) {
  if (day.year() > date::year{9999}) throw bad_request("The next date would pass the year 9999.");
  return date::format("%F", date::sys_days{day});
}

}  // namespace

std::string add_months(const std::string& iso, int months) {
  const date::year_month_day start = parse(iso);
  // Year and month move without the day, so the year carries over: 2025-11-30 plus 3 months
  // reaches February 2026, whose last day then cuts 30 to 28.
  const date::year_month moved = date::year_month{start.year(), start.month()} + date::months{months};
  const date::day last = date::year_month_day_last{moved.year(), date::month_day_last{moved.month()}}.day();
  return written({moved.year(), moved.month(), start.day() > last ? last : start.day()});
}

std::string advance_date(const std::string& iso, std::string_view frequency) {
  if (frequency == "weekly") return written(date::year_month_day{date::sys_days{parse(iso)} + date::days{7}});
  if (frequency == "quarterly") return add_months(iso, 3);
  if (frequency == "yearly") return add_months(iso, 12);
  return add_months(iso, 1);
}

}  // namespace quilby
