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
  if (!any_digit) return std::nullopt;
  long long exponent = 0;
  if (allow_exponent && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool exp_negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) exp_negative = s[i++] == '-';
    const std::size_t exp_start = i;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
    if (i == exp_start) return std::nullopt;
    if (exp_negative) exponent = -exponent;
  }
  if (i != s.size()) return std::nullopt;

  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return Cents{0};
  digits.erase(0, first);

  // value = digits * 10^(exponent - scale); cents = digits * 10^shift.
  const long long shift = exponent - scale + 2;
  Cents cents = 0;
  if (shift >= 0) {
    if (static_cast<long long>(digits.size()) + shift > 18) return std::nullopt;
    for (char c : digits) cents = cents * 10 + (c - '0');
    for (long long k = 0; k < shift; ++k) cents *= 10;
  } else {
    const long long dropped = -shift;
    const long long kept = static_cast<long long>(digits.size()) - dropped;
    if (kept > 18) return std::nullopt;
    for (long long k = 0; k < kept; ++k) cents = cents * 10 + (digits[static_cast<std::size_t>(k)] - '0');
    // The first dropped digit decides: five or more rounds away from zero.
    if (kept >= 0 && digits[static_cast<std::size_t>(kept)] >= '5') ++cents;
  }
  if (cents >= kMaxMagnitude) return std::nullopt;
  return negative ? -cents : cents;
}

}  // namespace quilby::detail
