// The calendar the sample company is dated by: today T, last year Y1, this
// year Y2 and the month sequence from January of Y1 to T's month.
#pragma once

#include <string>
#include <vector>

namespace quilby {

struct YearMonth {
  int year;
  int month;
};

class SampleCalendar {
 public:
  explicit SampleCalendar(const std::string& today_iso);  // YYYY-MM-DD

  const std::string& today() const { return today_; }
  int y1() const { return y2_ - 1; }
  int y2() const { return y2_; }
  int month() const { return month_; }
  std::vector<YearMonth> months() const;
  // True when `iso` is not later than today.
  bool arrived(const std::string& iso) const { return iso <= today_; }
  // Today moved by `days` (negative goes back).
  std::string today_plus(int days) const;

 private:
  std::string today_;
  int y2_;
  int month_;
};

std::string iso_date(int year, int month, int day);
bool leap_year(int year);
const std::string& month_name(int month);  // 1 to 12

}  // namespace quilby
