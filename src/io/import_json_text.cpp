#include "io/import_json_text.h"

#include <charconv>

#include "base/json.h"

namespace quilby {

void append_json_string(std::string& out, std::string_view text) {
  // Text beyond ASCII goes through the library, which checks and mends its UTF-8.
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      out += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
      return;
    }
  }
  static constexpr char HEX[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out += HEX[c >> 4];
          out += HEX[c & 0x0F];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void append_json_amount(std::string& out, Cents cents) {
  // The shortest digits that read back as the same double, in plain notation;
  // a whole number keeps its ".0" as the library writes it.
  char buffer[64];
  const double units = static_cast<double>(cents) / 100.0;
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, units, std::chars_format::fixed).ptr;
  const std::string_view digits(buffer, static_cast<std::size_t>(end - buffer));
  out += digits;
  if (digits.find('.') == std::string_view::npos) out += ".0";
}

}  // namespace quilby
