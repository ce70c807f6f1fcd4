/*
 * Reduces version text to three numbers and compares them from left to right, so the order is
 * numeric and not alphabetical.
 */
#include "update/versions.h"

#include <cctype>

namespace quilby {

// "v1.6.3-beta2" gives {1, 6, 3}: other characters only separate runs, and the scan ends at the
// third.
VersionTriple version_triple(std::string_view text) {
  VersionTriple triple{0, 0, 0};
  std::size_t found = 0;
  std::size_t i = 0;
  while (i < text.size() && found < triple.size()) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
      // The limit is tested before multiplying, so a value stays below 10^13.
      if (value < 1'000'000'000'000LL) value = value * 10 + (text[i] - '0');  // absurdly long runs stop growing
    }
    triple[found++] = value;
  }
  return triple;
}

bool is_newer(std::string_view candidate, std::string_view current) {
  return version_triple(candidate) > version_triple(current);
}

long long major_of(std::string_view version) { return version_triple(version)[0]; }

}  // namespace quilby
