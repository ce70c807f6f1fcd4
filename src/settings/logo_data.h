#pragma once
// The check a stored logo passes: a base64 data URL of a raster image type
// whose payload is plain base64, so the text can carry no markup or script
// into a printed page, and within MAX_LOGO_CHARS. Pure; safe from any thread.

#include <cstddef>
#include <optional>
#include <string>

#include "base/json.h"

namespace quilby {

inline constexpr std::size_t MAX_LOGO_CHARS = 700'000;

// The refusal sentence for a `logo_data` value, or nothing when it may be
// stored. The empty text is accepted: it removes the logo.
std::optional<std::string> logo_refusal(const Json& value);

}  // namespace quilby
