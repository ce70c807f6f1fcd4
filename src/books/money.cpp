/*
 * Converts JSON amounts to integer cents and back, and writes amounts as text. to_cents multiplies
 * whole numbers directly after a range check; strings and floating-point numbers both go through
 * text_to_cents, where parse_decimal splits the text into digits and a power of ten and
 * decimal_to_cents rounds it. Working on decimal digits keeps binary rounding errors out of the
 * result. Sums may go beyond the limit for a single amount, but are refused when they no longer
 * fit 64 bits.
 */
#include "books/money.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "base/refusal.h"
#include "base/text.h"

namespace quilby {
namespace {

constexpr Cents kMaxCents = std::numeric_limits<Cents>::max();

std::string shown(const Json& value) {
  // Replacing invalid UTF-8 keeps dump from throwing while the error message is being built.
  return value.is_string() ? "'" + value.get<std::string>() + "'"
                           : value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

[[noreturn]] void refuse(const Json& value) { throw bad_request("Invalid money amount: " + shown(value)); }

Cents within_limit(Cents cents, const Json& value) {
  if (cents > MAX_AMOUNT_CENTS || cents < -MAX_AMOUNT_CENTS) throw AmountTooLarge(shown(value));
  return cents;
}

[[noreturn]] void refuse_total() {
  throw bad_request("That total is beyond what the books can hold (limit " + money_text(kMaxCents) + ").");
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A decimal number split into its significant digits and a power of ten:
// value = (negative ? -1 : 1) * digits * 10^exponent.
struct Decimal {
  bool negative = false;
  std::string digits;     // no leading zeros; empty means zero
  std::int64_t exponent = 0;
};

// Grammar: [sign] (digits [. [digits]] | . digits) [(e|E) [sign] digits]
std::optional<Decimal> parse_decimal(std::string_view s) {
  Decimal d;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) d.negative = s[i++] == '-';
  std::size_t mantissa_digits = 0;
  std::int64_t fraction_digits = 0;
  for (; i < s.size() && is_digit(s[i]); ++i, ++mantissa_digits) d.digits += s[i];
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && is_digit(s[i]); ++i, ++mantissa_digits, ++fraction_digits)
      d.digits += s[i];
  }
  // At least one digit is needed on either side of the point: "5." and ".5" pass, "." and "e5" do
  // not.
  if (mantissa_digits == 0) return std::nullopt;
  std::int64_t exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool exp_negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) exp_negative = s[i++] == '-';
    std::size_t exp_digits = 0;
    for (; i < s.size() && is_digit(s[i]); ++i, ++exp_digits) {
      // Saturate: any exponent this large already decides the result.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (s[i] - '0');
    }
    if (exp_digits == 0) return std::nullopt;
    if (exp_negative) exponent = -exponent;
  }
  // Leftover characters refuse the whole text, so "1,200" and "12 USD" are invalid rather than
  // read as 1 and 12.
  if (i != s.size()) return std::nullopt;
  const auto first = d.digits.find_first_not_of('0');
  d.digits = first == std::string::npos ? std::string() : d.digits.substr(first);
  // Each digit after the point lowers the power by one: "12.345" becomes digits 12345 with
  // exponent -3.
  d.exponent = exponent - fraction_digits;
  return d;
}

// digits * 10^(exponent + 2), rounded half away from zero; nullopt on overflow.
std::optional<Cents> decimal_to_cents(const Decimal& d) {
  if (d.digits.empty()) return 0;
  const std::int64_t shift = d.exponent + 2;
  const auto length = static_cast<std::int64_t>(d.digits.size());
  // For 12.345 the shift is -1 and the length 5, so keep is 4: the digits 1234 are taken, the
  // dropped 5 rounds up, and the result is 1235 cents. For 0.004 keep is 0 and the 4 rounds to
  // nothing; a negative keep means less than a tenth of a cent, which is zero.
  std::int64_t keep = length + shift;  // digits before the cent point
  // The first digit is not zero, so 20 or more digits cannot fit in 64 bits. This also bounds the
  // loop below for huge exponents such as 1e999999999.
  if (keep > 19) return std::nullopt;
  Cents magnitude = 0;
  auto push = [&magnitude](int digit) {
    // Tested before multiplying, because signed overflow is undefined behaviour.
    if (magnitude > (kMaxCents - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
    return true;
  };
  for (std::int64_t k = 0; k < keep; ++k) {
    // Past the stored digits the number continues with zeros: "5e1" has the digit 5 and keep 4,
    // giving 5000 cents.
    const int digit = k < length ? d.digits[static_cast<std::size_t>(k)] - '0' : 0;
    if (!push(digit)) return std::nullopt;
  }
  // Ties round away from zero, so only the first dropped digit matters.
  if (keep >= 0 && keep < length && d.digits[static_cast<std::size_t>(keep)] >= '5') {
    if (magnitude == kMaxCents) return std::nullopt;
    ++magnitude;
  }
  return d.negative ? -magnitude : magnitude;
}

Cents text_to_cents(std::string_view text, const Json& original) {
  const auto digits_text = trimmed(text);
  if (digits_text.empty()) return 0;
  const auto decimal = parse_decimal(digits_text);
  if (!decimal) refuse(original);
  const auto cents = decimal_to_cents(*decimal);
  // A number too long for 64 bits gets the same error as one that fits but exceeds the limit.
  if (!cents) throw AmountTooLarge(shown(original));
  return within_limit(*cents, original);
}

}  // namespace

AmountTooLarge::AmountTooLarge(const std::string& shown_value)
    : Refusal(400, "Amounts are limited to " + money_text(MAX_AMOUNT_CENTS) + " (got " + shown_value + ").") {}

Cents add_cents(Cents a, Cents b) {
  Cents sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) refuse_total();
  return sum;
}

Cents subtract_cents(Cents a, Cents b) {
  Cents difference = 0;
  if (__builtin_sub_overflow(a, b, &difference)) refuse_total();
  return difference;
}

// Negating through subtract_cents refuses the most negative value, which has no positive
// counterpart in 64 bits. A sign of 0 counts as +1.
Cents scale_cents(Cents a, int sign) { return sign < 0 ? subtract_cents(0, a) : a; }

Cents to_cents(const Json& value) {
  if (value.is_null()) return 0;
  if (value.is_string()) return text_to_cents(value.get_ref<const std::string&>(), value);
  // is_number_integer is also true for unsigned values. They are handled separately below, since
  // one above the signed range would turn negative in an int64_t.
  if (value.is_number_integer() && !value.is_number_unsigned()) {
    const auto units = value.get<std::int64_t>();
    // Compared in whole units, at most 999,999,999,999, so the multiplication by 100 cannot
    // overflow.
    if (units > MAX_AMOUNT_CENTS / 100 || units < -(MAX_AMOUNT_CENTS / 100)) throw AmountTooLarge(shown(value));
    return units * 100;
  }
  if (value.is_number_unsigned()) {
    const auto units = value.get<std::uint64_t>();
    if (units > static_cast<std::uint64_t>(MAX_AMOUNT_CENTS / 100)) throw AmountTooLarge(shown(value));
    return static_cast<Cents>(units) * 100;
  }
  if (value.is_number_float()) {
    const double number = value.get<double>();
    if (!std::isfinite(number)) refuse(value);
    // The shortest text that reads back as the same double, read exactly.
    char buffer[64];
    // 1.005 is stored slightly below its decimal value, but its shortest text is "1.005", which
    // rounds to 101 cents; multiplying the double by 100 could lose that tie. The text may use an
    // exponent, which parse_decimal accepts.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return text_to_cents(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)),
                         value);
  }
  refuse(value);
}

// Any amount within MAX_AMOUNT_CENTS is below 2^53, so the conversion to double is exact and only
// the division rounds.
Json from_cents(Cents cents) { return static_cast<double>(cents) / 100.0; }

Json from_cents(std::optional<Cents> cents) { return cents ? from_cents(*cents) : Json(0.0); }

std::string money_text(Cents cents) {
  // Unsigned magnitude so the most negative value has a magnitude too.
  const std::uint64_t magnitude =
      cents < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(cents)
                : static_cast<std::uint64_t>(cents);
  const std::string units = std::to_string(magnitude / 100);
  std::string text;
  if (cents < 0) text += '-';
  for (std::size_t i = 0; i < units.size(); ++i) {
    // A comma goes in wherever the number of digits left is a multiple of three: 1234567 gets one
    // before the 2 and one before the 5.
    if (i > 0 && (units.size() - i) % 3 == 0) text += ',';
    text += units[i];
  }
  const auto fraction = magnitude % 100;
  text += '.';
  text += static_cast<char>('0' + fraction / 10);
  text += static_cast<char>('0' + fraction % 10);
  return text;
}

std::string shortest_decimal(double value) {
  char text[400];  // room for the longest fixed form a double has
  // Negative zero compares equal to 0, so it is replaced by plain 0.0 and prints without a minus.
  const auto [end, error] = std::to_chars(text, text + sizeof text, value == 0 ? 0.0 : value, std::chars_format::fixed);
  std::string out(text, error == std::errc() ? end : text);
  if (out.find('.') == std::string::npos) out += ".0";
  return out;
}

}  // namespace quilby
