/*
 * Decides whether a logo text may be stored, returning a refusal sentence or nothing. The checks
 * run from shape to payload: JSON type, the empty text, the image scheme, the length, then a
 * listed raster prefix followed by well-formed base64. Only the alphabet and padding are examined;
 * the image bytes are not decoded.
 */
#include "settings/logo_data.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace quilby {
namespace {

// SVG is left out on purpose: it can carry script.
constexpr std::array<std::string_view, 4> RASTER_PREFIXES = {
    "data:image/png;base64,", "data:image/jpeg;base64,", "data:image/gif;base64,", "data:image/webp;base64,"};

bool base64_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Standard alphabet; padding is optional but, when present, completes the last quantum.
bool valid_base64(std::string_view payload) {
  // Only trailing '=' count as padding, so one in the middle stays in the data part and fails the
  // alphabet test. For "QUI=" data_end is 3 and padding is 1.
  std::size_t data_end = payload.find_last_not_of('=');
  data_end = data_end == std::string_view::npos ? 0 : data_end + 1;
  const std::size_t padding = payload.size() - data_end;
  if (data_end == 0 || padding > 2) return false;
  if (!std::all_of(payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(data_end), base64_char)) {
    return false;
  }
  // One character left over after groups of four holds 6 bits, too few for a byte.
  if (data_end % 4 == 1) return false;
  return padding == 0 || payload.size() % 4 == 0;
}

// In characters, as the limit is stated, not in UTF-8 bytes.
std::size_t char_count(std::string_view text) {
  // A UTF-8 continuation byte has the top bits 10, so the two bytes of "é" count once.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

std::optional<std::string> logo_refusal(const Json& value) {
  if (!value.is_string()) return "Logo must be a data URL string.";
  const std::string& text = value.get_ref<const std::string&>();
  if (text.empty()) return std::nullopt;
  if (!text.starts_with("data:image/")) return "Logo must be an image (a data:image/... URL).";
  if (char_count(text) > MAX_LOGO_CHARS) return "That logo image is too large. Please use an image under about 500 KB.";
  for (std::string_view prefix : RASTER_PREFIXES) {
    if (text.starts_with(prefix) && valid_base64(std::string_view(text).substr(prefix.size()))) return std::nullopt;
  }
  return "Logo must be a PNG, JPEG, GIF or WebP image in a base64 data URL.";
}

}  // namespace quilby
