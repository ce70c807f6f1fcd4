/*
 * Rounds and converts currency figures held as doubles, and builds the link from a figure to its
 * account detail.
 */
#include "reports/report_figures.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quilby {

double round_half_even(double value, int decimals) {
  // printf rounds the exact binary value to nearest, ties to even.
  char text[64];
  // 0.125 to two places gives 0.12, and 2.675, stored slightly below its decimal value, gives
  // 2.67.
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  const double rounded = std::strtod(text, nullptr);
  return rounded == 0 ? 0.0 : rounded;  // no negative zero
}

// Rounding absorbs the error of the product: 0.29 * 100 comes out just under 29 and still gives
// 29.
Cents cents_of(double units) { return std::llround(units * 100); }

std::string url_component(const std::string& text) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  // The byte must be unsigned, or one above 127 would shift to a negative index into HEX.
  for (const unsigned char c : text) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out += {'%', HEX[c >> 4], HEX[c & 15]};
    }
  }
  return out;
}

std::string account_detail_href(std::int64_t account_id, const std::string& start, const std::string& end,
                                const std::string& property) {
  std::string href = "/#/reports?view=account-detail&account=" + std::to_string(account_id) +
                     "&start=" + url_component(start) + "&end=" + url_component(end);
  if (!property.empty()) href += "&property=" + url_component(property);
  return href;
}

}  // namespace quilby
