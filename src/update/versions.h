#pragma once
// Release numbers as the update check compares them: the first three runs of
// digits, padded with zeros (1.6 equals 1.6.0; 1.6.10 is newer than 1.6.9).
// Pure functions, safe from any thread.

#include <array>
#include <string_view>

namespace quilby {

using VersionTriple = std::array<long long, 3>;

// Text without digits is 0.0.0.
VersionTriple version_triple(std::string_view text);
bool is_newer(std::string_view candidate, std::string_view current);
long long major_of(std::string_view version);

}  // namespace quilby
