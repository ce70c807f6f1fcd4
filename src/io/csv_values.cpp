/*
 * Turns one date cell or one amount cell into ISO text or signed cents. parse_csv_date trims the
 * cell and picks a reader by the order name; every form it reads ends in checked_date, which
 * widens short years and refuses days that do not exist. parse_csv_amount strips the marks for
 * sign, grouping and currency in turn, then leaves the digits to parse_grouped_cents.
 */
#include "io/csv_values.h"

#include "base/refusal.h"
#include "io/date_text.h"
#include "io/decimal_text.h"
#include "io/text_tools.h"

namespace quilby {
namespace {

// The text received, in single quotes, for the reasons below.
std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('\'');
  out.append(text);
  out.push_back('\'');
  return out;
}

std::string checked_date(long long year, long long month, long long day, const std::string& shown) {
  // Done before the day is checked, so 23-Jan-15 is looked up as a day of 2015.
  if (year < 100) year += 2000;
  const auto iso = detail::iso_date(year, month, day);
  if (!iso) throw bad_request("no such date " + shown + " \xE2\x80\x94 check the date format");
  return *iso;
}

// The month an English month name or its abbreviation ("Jan", "Sept", "JANUARY") gives, 0 for none.
long long month_of_name(std::string_view word) {
  static constexpr std::string_view kMonths[] = {"january", "february", "march",     "april",   "may",      "june",
                                                 "july",    "august",   "september", "october", "november", "december"};
  // Three letters are the fewest that tell the months apart; "ma" would match March and never
  // reach May.
  if (word.size() < 3) return 0;
  const std::string lower = detail::lower_text(word);
  for (std::size_t m = 0; m < 12; ++m)
    if (kMonths[m].starts_with(lower) || (m == 8 && lower == "sept")) return static_cast<long long>(m) + 1;
  return 0;
}

// 23-Jan-15, 23 Jan 2015, 23/JAN/2015 10:30.
std::string day_month_name_year(std::string_view trimmed, const std::string& shown) {
  const auto parts = detail::split_any(trimmed, " -/.,");
  // A fourth part is let through only when it holds a colon, so 23/JAN/2015 10:30 passes and its
  // 10:30 goes unused.
  const bool time_after = parts.size() == 4 && parts[3].find(':') != std::string_view::npos;
  if (parts.size() != 3 && !time_after) throw bad_request("unreadable date " + shown);
  const auto day = detail::small_number(parts[0]);
  const long long month = month_of_name(parts[1]);
  const auto year = detail::small_number(parts[2]);
  if (!day || month == 0 || !year || (parts[2].size() != 2 && parts[2].size() != 4))
    throw bad_request("unreadable date " + shown);
  return checked_date(*year, month, *day, shown);
}

// 20200131, with or without a time after it.
std::string compact_date(std::string_view trimmed, const std::string& shown) {
  const std::string_view date = trimmed.substr(0, trimmed.find_first_of(" \tT"));
  if (date.size() != 8 || !detail::all_digits(date)) throw bad_request("unreadable date " + shown);
  // The dereference relies on the check above: pieces of eight known digits are within what
  // small_number accepts.
  const auto value = [&](std::size_t at, std::size_t n) { return *detail::small_number(date.substr(at, n)); };
  return checked_date(value(0, 4), value(4, 2), value(6, 2), shown);
}

}  // namespace

std::string parse_csv_date(std::string_view text, std::string_view order) {
  const std::string_view trimmed = detail::trim(text);
  if (trimmed.empty()) throw bad_request("blank date");
  const std::string shown = quoted(text);
  // Must come before the cut at "T" below, which would shorten 23-OCT-15 to 23-OC.
  if (order == "d-mon-y") return day_month_name_year(trimmed, shown);
  if (order == "yyyymmdd") return compact_date(trimmed, shown);
  std::string_view date = trimmed.substr(0, trimmed.find_first_of(" \tT"));
  // Exactly three all-digit parts between separators; empty parts are not dropped here.
  std::string_view parts[3];
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = date.find_first_of("/-.", start);
    // Tested before the store, so a fourth part, as in 1/2/3/4, is refused rather than written
    // past the end of the array.
    if (count == 3) throw bad_request("unreadable date " + shown);
    parts[count++] = date.substr(start, (end == std::string_view::npos ? date.size() : end) - start);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (count != 3) throw bad_request("unreadable date " + shown);
  long long value[3];
  for (std::size_t k = 0; k < 3; ++k) {
    const auto number = detail::small_number(parts[k]);
    if (!number) throw bad_request("unreadable date " + shown);
    value[k] = *number;
  }
  // Starts as month-day-year, which an unrecognised order keeps: 03/04/2020 is 4 March here and 3
  // April under dmy.
  long long year = value[2], month = value[0], day = value[1];
  if (order == "ymd") {
    year = value[0];
    month = value[1];
    day = value[2];
  } else if (order == "dmy") {
    day = value[0];
    month = value[1];
  }
  return checked_date(year, month, day, shown);
}

std::optional<Cents> parse_csv_amount(std::string_view text, char decimal) {
  std::string_view s = detail::trim(text);
  if (s.empty()) return std::nullopt;
  const auto unreadable = [&] { return bad_request("unreadable amount " + quoted(text)); };
  bool negative = false;
  if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
    negative = true;
    s = s.substr(1, s.size() - 2);
  }
  if (!s.empty() && s.back() == '-') {
    negative = true;
    s.remove_suffix(1);
  }
  const std::string spaced = detail::without_digit_grouping_blanks(s);
  std::string cleaned;
  cleaned.reserve(spaced.size());
  // Currency signs go before the leading sign is read, so -$5 and $-5 both come to -500 cents.
  // Each is skipped by its length in UTF-8 bytes.
  for (std::size_t i = 0; i < spaced.size();) {
    const std::string_view rest = std::string_view(spaced).substr(i);
    if (rest.starts_with("$")) {
      i += 1;
    } else if (rest.starts_with("\xC2\xA3")) {  // £
      i += 2;
    } else if (rest.starts_with("\xE2\x82\xAC")) {  // €
      i += 3;
    } else {
      cleaned += spaced[i++];
    }
  }
  std::string_view number = cleaned;
  if (!number.empty() && number.front() == '-') {
    negative = !negative;
    number.remove_prefix(1);
  } else if (!number.empty() && number.front() == '+') {
    number.remove_prefix(1);
  }
  // parse_grouped_cents accepts a sign of its own, so a second one left here, as in --5, would be
  // read instead of refused. A cell holding just a currency sign ends here too, as an empty
  // number.
  if (number.empty() || number.front() == '+' || number.front() == '-') throw unreadable();
  const auto cents = detail::parse_grouped_cents(number, decimal);
  if (!cents) throw unreadable();
  // (1,234.50) under '.' arrives as 123450 with the negative flag set and returns -123450.
  return negative ? -*cents : *cents;
}

}  // namespace quilby
