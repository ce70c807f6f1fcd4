/*
 * Reads loosely typed values in two styles: the number readers return nullopt and leave the
 * refusal to the caller, while text_field throws a 400 Refusal itself. whole_number handles JSON
 * numbers and passes text on to parse_whole_number.
 */
#include "base/json_fields.h"

#include <charconv>
#include <cmath>

#include "base/refusal.h"
#include "base/text.h"

namespace quilby {

std::optional<std::int64_t> parse_whole_number(std::string_view text) {
  const std::string digits = trimmed(text);
  std::string_view rest = digits;
  // from_chars takes a minus but no plus.
  if (!rest.empty() && rest.front() == '+') {
    rest.remove_prefix(1);
    // Otherwise "+-5" would lose its plus and be read as -5.
    if (!rest.empty() && rest.front() == '-') return std::nullopt;
  }
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  // The whole text must be used up: "12.5" stops at the dot and gives nullopt, as do empty text
  // and overflow.
  if (ec != std::errc() || end != rest.data() + rest.size()) return std::nullopt;
  return value;
}

std::optional<std::int64_t> whole_number(const Json& value) {
  if (value.is_number_integer()) {
    // Larger unsigned values would turn negative when read as int64_t.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
      return std::nullopt;
    }
    return value.get<std::int64_t>();
  }
  if (value.is_number_float()) {
    const double number = value.get<double>();
    // Within +-2^53 every integral double is exact and fits in 64 bits.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9007199254740992.0) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>(number);
  }
  if (value.is_string()) return parse_whole_number(value.get_ref<const std::string&>());
  return std::nullopt;
}

std::string text_field(const Json& body, const char* key, const char* wrong_type) {
  auto it = body.find(key);
  // A body that is not an object also reads as '', since find then returns end().
  if (it == body.end() || it->is_null()) return {};
  if (!it->is_string()) throw bad_request(wrong_type);
  return it->get<std::string>();
}

}  // namespace quilby
