/*
 * Turns amount text into whole cents by gathering its digits in a string and working in integers,
 * so no binary fraction enters. The strict reader knows only '.' as decimal mark. The grouped
 * reader checks the grouping marks, rewrites the text into that strict form and hands it on, which
 * keeps rounding and the size bound in one place. The remaining two functions prepare text for it:
 * one works out the decimal mark from the text alone, the other strips blanks and apostrophes.
 */
#include "io/decimal_text.h"

#include <string>

#include "io/text_tools.h"

namespace quilby::detail {
namespace {

// Far above any real amount, far below the range of Cents.
constexpr Cents kMaxMagnitude = 1'000'000'000'000'000'000;  // 10^18 cents

}  // namespace

std::optional<Cents> parse_decimal_cents(std::string_view text, bool allow_exponent) {
  std::string_view s = trim(text);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  std::string digits;  // integer and fraction digits together
  std::size_t i = 0;
  long long scale = 0;  // digits after the decimal point
  bool any_digit = false;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    digits += s[i];
    any_digit = true;
  }
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      digits += s[i];
      ++scale;
      any_digit = true;
    }
  }
  // A sign or a point alone is refused here, while "5." and ".5" both pass.
  if (!any_digit) return std::nullopt;
  long long exponent = 0;
  if (allow_exponent && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool exp_negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) exp_negative = s[i++] == '-';
    const std::size_t exp_start = i;
    // Growth stops once the exponent reaches 100000, so it stays below 1,000,000 and cannot
    // overflow; further digits are still consumed, or the end-of-text check would refuse them.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
    if (i == exp_start) return std::nullopt;
    if (exp_negative) exponent = -exponent;
  }
  if (i != s.size()) return std::nullopt;

  const std::size_t first = digits.find_first_not_of('0');
  // Zero is answered before the size checks, so "0e99999" is 0 and not too large.
  if (first == std::string::npos) return Cents{0};
  digits.erase(0, first);

  // value = digits * 10^(exponent - scale); cents = digits * 10^shift.
  const long long shift = exponent - scale + 2;
  Cents cents = 0;
  if (shift >= 0) {
    // "12.5" has digits 125 and scale 1, so shift is 1 and the result 1250. At most 18 places in
    // all keeps both loops below 10^18.
    if (static_cast<long long>(digits.size()) + shift > 18) return std::nullopt;
    for (char c : digits) cents = cents * 10 + (c - '0');
    for (long long k = 0; k < shift; ++k) cents *= 10;
  } else {
    // "12.345" has digits 12345 and shift -1: four are kept, giving 1234, and the dropped 5 makes
    // it 1235.
    const long long dropped = -shift;
    const long long kept = static_cast<long long>(digits.size()) - dropped;
    if (kept > 18) return std::nullopt;
    for (long long k = 0; k < kept; ++k) cents = cents * 10 + (digits[static_cast<std::size_t>(k)] - '0');
    // The first dropped digit decides: five or more rounds away from zero.
    if (kept >= 0 && digits[static_cast<std::size_t>(kept)] >= '5') ++cents;
  }
  // Rounding up eighteen nines lands exactly on 10^18, which the digit counts above let through.
  if (cents >= kMaxMagnitude) return std::nullopt;
  return negative ? -cents : cents;
}

namespace {

bool digit_run(std::string_view s, std::size_t min, std::size_t max) {
  return s.size() >= min && s.size() <= max && all_digits(s);
}

// The whole part with its grouping marks checked and removed.
std::optional<std::string> ungrouped_whole(std::string_view whole, char group) {
  // Without a grouping mark the text goes on unchecked, even when empty as in ".50"; the strict
  // reader judges it.
  if (whole.find(group) == std::string_view::npos) return std::string(whole);
  std::string out;
  std::size_t start = 0;
  // A mark was found, so no part is both first and last. "12,34,567" passes as 12, 34, 567 and
  // yields 1234567; "13,20" fails because its last part has two digits.
  for (bool first = true;; first = false) {
    const std::size_t end = whole.find(group, start);
    const std::string_view part = whole.substr(start, end == std::string_view::npos ? end : end - start);
    const bool last = end == std::string_view::npos;
    // A leading zero cannot open a grouped number: "0,500" is no five hundred.
    if (!(first ? digit_run(part, 1, 3) && part[0] != '0' : last ? digit_run(part, 3, 3) : digit_run(part, 2, 3)))
      return std::nullopt;
    out.append(part);
    if (last) return out;
    start = end + 1;
  }
}

}  // namespace

std::optional<Cents> parse_grouped_cents(std::string_view text, char decimal) {
  const char group = decimal == ',' ? '.' : ',';
  std::string_view s = text;
  std::string sign;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    // The sign is set aside so that the first group starts with a digit, and is put back before
    // the strict reader runs.
    sign = s.substr(0, 1);
    s.remove_prefix(1);
  }
  const std::size_t mark = s.find(decimal);
  if (mark != std::string_view::npos && s.find(decimal, mark + 1) != std::string_view::npos) return std::nullopt;
  const std::string_view fraction = mark == std::string_view::npos ? std::string_view() : s.substr(mark + 1);
  // Grouping is allowed in the whole part alone: "1.234,56" read with '.' as decimal stops here.
  if (fraction.find(group) != std::string_view::npos) return std::nullopt;
  const auto whole = ungrouped_whole(s.substr(0, mark), group);
  if (!whole) return std::nullopt;
  std::string canonical = sign + *whole;
  // With ',' as decimal, "-1.234,56" becomes "-1234.56".
  if (mark != std::string_view::npos) canonical.append(".").append(fraction);
  return parse_decimal_cents(canonical, false);
}

std::optional<char> evident_decimal(std::string_view text) {
  const std::size_t dot = text.rfind('.');
  const std::size_t comma = text.rfind(',');
  if (dot == std::string_view::npos && comma == std::string_view::npos) return std::nullopt;
  if (dot != std::string_view::npos && comma != std::string_view::npos) return dot > comma ? '.' : ',';
  const char mark = dot != std::string_view::npos ? '.' : ',';
  const std::size_t last = dot != std::string_view::npos ? dot : comma;
  // A decimal mark occurs once, so a repeated one must be grouping: "1,234,567" answers '.'.
  if (text.find(mark) != last) return mark == '.' ? ',' : '.';
  std::string_view whole = text.substr(0, last);
  if (!whole.empty() && (whole[0] == '+' || whole[0] == '-')) whole.remove_prefix(1);
  if (whole.empty() || whole == "0") return mark;  // nothing to group
  std::size_t digits = 0;
  while (last + 1 + digits < text.size() && text[last + 1 + digits] >= '0' && text[last + 1 + digits] <= '9') ++digits;
  if (digits == 3) return std::nullopt;
  return mark;
}

std::string without_digit_grouping_blanks(std::string_view text) {
  std::string out;
  const std::string spaced = remove_blanks(text);
  out.reserve(spaced.size());
  for (std::size_t i = 0; i < spaced.size(); ++i) {
    if (spaced[i] == '\'') continue;
    // The mark is three bytes long: two are skipped here and the third by the loop's own step.
    if (spaced.compare(i, 3, "\xE2\x80\x99") == 0) {  // right single quotation mark
      i += 2;
      continue;
    }
    out += spaced[i];
  }
  return out;
}

}  // namespace quilby::detail
