#include "io/csv_values.h"

#include "io/date_text.h"
#include "io/decimal_text.h"
#include "io/text_tools.h"
#include "shell/refusal.h"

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

}  // namespace

std::string parse_csv_date(std::string_view text, std::string_view order) {
  const std::string_view trimmed = detail::trim(text);
  if (trimmed.empty()) throw bad_request("blank date");
  const std::string shown = quoted(text);
  std::string_view date = trimmed.substr(0, trimmed.find_first_of(" \tT"));
  // Exactly three all-digit parts between separators; empty parts are not dropped here.
  std::string_view parts[3];
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = date.find_first_of("/-.", start);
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
  long long year = value[2], month = value[0], day = value[1];
  if (order == "ymd") {
    year = value[0];
    month = value[1];
    day = value[2];
  } else if (order == "dmy") {
    day = value[0];
    month = value[1];
  }
  if (year < 100) year += 2000;
  const auto iso = detail::iso_date(year, month, day);
  if (!iso) throw bad_request("no such date " + shown + " \xE2\x80\x94 check the date format");
  return *iso;
}

std::optional<Cents> parse_csv_amount(std::string_view text) {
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
  const std::string spaced = detail::remove_blanks(s);
  std::string cleaned;
  cleaned.reserve(spaced.size());
  for (std::size_t i = 0; i < spaced.size();) {
    const std::string_view rest = std::string_view(spaced).substr(i);
    if (rest.starts_with("$") || rest.starts_with(",")) {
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
  if (number.empty() || number.front() == '+' || number.front() == '-') throw unreadable();
  const auto cents = detail::parse_decimal_cents(number, false);
  if (!cents) throw unreadable();
  return negative ? -*cents : *cents;
}

}  // namespace quilby
