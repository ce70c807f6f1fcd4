/*
 * Derives the sample's years, months and dates from one ISO date, with std::chrono checking it and
 * doing the day arithmetic. Dates are passed on as zero-padded text, so comparing strings compares
 * days, which arrived() relies on.
 */
#include "sample/sample_calendar.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace quilby {

namespace {

std::chrono::year_month_day parse(const std::string& iso) {
  int y = 0;
  unsigned m = 0, d = 0;
  if (std::sscanf(iso.c_str(), "%d-%u-%u", &y, &m, &d) != 3) throw std::invalid_argument("not a date: " + iso);
  std::chrono::year_month_day date{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
  // Refuses days that do not exist, such as February 30, which scanning alone accepts.
  if (!date.ok()) throw std::invalid_argument("not a date: " + iso);
  return date;
}

}  // namespace

SampleCalendar::SampleCalendar(const std::string& today_iso) : today_(today_iso) {
  const auto date = parse(today_iso);
  y2_ = static_cast<int>(date.year());
  month_ = static_cast<int>(static_cast<unsigned>(date.month()));
}

std::vector<YearMonth> SampleCalendar::months() const {
  std::vector<YearMonth> out;
  // With today in May this gives 12 + 5 = 17 months, oldest first.
  for (int m = 1; m <= 12; ++m) out.push_back({y1(), m});
  for (int m = 1; m <= month_; ++m) out.push_back({y2_, m});
  return out;
}

std::string SampleCalendar::today_plus(int days) const {
  // Counting in days crosses month and year ends: January 5 moved by -12 is December 24.
  const std::chrono::year_month_day moved{std::chrono::sys_days{parse(today_)} + std::chrono::days{days}};
  return iso_date(static_cast<int>(moved.year()), static_cast<int>(static_cast<unsigned>(moved.month())),
                  static_cast<int>(static_cast<unsigned>(moved.day())));
}

std::string iso_date(int year, int month, int day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

bool leap_year(int year) { return std::chrono::year{year}.is_leap(); }

const std::string& month_name(int month) {
  static const std::array<std::string, 12> names = {"January", "February", "March",     "April",   "May",      "June",
                                                    "July",    "August",   "September", "October", "November", "December"};
  // at() throws std::out_of_range for a month outside 1 to 12.
  return names.at(static_cast<std::size_t>(month - 1));
}

}  // namespace quilby
