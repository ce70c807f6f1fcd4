#include "rental/mileage_rates.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace quilby {

namespace {

// A non-negative decimal as digits times a power of ten.
struct Decimal {
  unsigned __int128 digits = 0;
  int exponent = 0;
};

// Values from 1e15 up are refused: their digits would not fit the product.
Decimal decimal_of(double value) {
  if (!std::isfinite(value) || std::fabs(value) >= 1e15) throw std::invalid_argument("amount out of range");
  char text[400];  // the longest fixed form of a double below 1e15
  const auto [end, ec] = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::fixed);
  if (ec != std::errc()) throw std::invalid_argument("not a decimal");
  Decimal d;
  bool after_point = false;
  for (const char* c = text; c != end; ++c) {
    if (*c == '.') {
      after_point = true;
      continue;
    }
    d.digits = d.digits * 10 + static_cast<unsigned>(*c - '0');
    if (after_point) --d.exponent;
  }
  return d;
}

unsigned __int128 power_of_ten(int n) {
  unsigned __int128 p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

}  // namespace

std::optional<double> rate_for(std::string_view iso_date) {
  for (const MileageRate& rate : MILEAGE_RATES) {
    if (iso_date >= rate.from && iso_date <= rate.to) return rate.cents_per_mile;
  }
  return std::nullopt;
}

Cents mileage_amount_cents(double miles, double rate_cpm) {
  // Shortest forms hold at most 17 significant digits each: the product fits.
  const Decimal m = decimal_of(miles), r = decimal_of(rate_cpm);
  const unsigned __int128 product = m.digits * r.digits;
  const int exponent = m.exponent + r.exponent;
  unsigned __int128 cents = product;
  if (exponent < -38) {
    cents = 0;  // the product, below 10^34, is less than half a cent
  } else if (exponent < 0) {
    const unsigned __int128 unit = power_of_ten(-exponent);
    cents = product / unit + (product % unit * 2 >= unit ? 1 : 0);
  } else {
    cents = product * power_of_ten(exponent);
  }
  const auto whole = static_cast<Cents>(cents);
  return (miles < 0) != (rate_cpm < 0) ? -whole : whole;
}

}  // namespace quilby
