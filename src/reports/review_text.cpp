/*
 * Formats whole numbers, joins lists and builds screen links by plain string work, with no shared
 * state.
 */
#include "reports/review_text.h"

#include <cmath>
#include <cstdio>

namespace quilby {

std::string whole_number_text(double value) {
  // Room for the largest double, which has 309 digits, and its sign.
  char digits[400];
  std::snprintf(digits, sizeof digits, "%.0f", std::nearbyint(value));  // the default rounding mode: half to even
  std::string text(digits);
  const std::size_t first = text[0] == '-' ? 1 : 0;
  // Works from the right, so earlier insertions don't shift later ones: "-1234567" becomes
  // "-1234,567", then "-1,234,567". `first` keeps a comma from following the minus sign.
  for (std::size_t at = text.size(); at > first + 3; at -= 3) text.insert(at - 3, ",");
  // A value such as -0.4 prints as "-0".
  return text == "-0" ? "0" : text;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += separator;
    text += parts[i];
  }
  return text;
}

std::string screen_href(std::string_view path, const std::vector<std::pair<std::string, std::string>>& query) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string href = "/#";
  href += path;
  char separator = '?';
  for (const auto& [key, value] : query) {
    href += separator;
    // Path and keys are copied as they stand, so callers must pass them ready for an address.
    href += key;
    href += '=';
    for (const unsigned char c : value) {
      const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                         c == '_' || c == '.' || c == '~';
      if (plain) {
        href += static_cast<char>(c);
      } else {
        href += '%';
        href += kHex[c >> 4];
        href += kHex[c & 0x0F];
      }
    }
    separator = '&';
  }
  return href;
}

}  // namespace quilby
