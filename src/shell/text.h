// Small text helpers shared by the shell: ASCII case folding for header
// names, hosts and keys. Pure functions.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>

namespace quilby {

inline std::string ascii_lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace quilby
