/*
 * Writes JSON text whole or in pieces; after open_array_member, the caller must close the array
 * and the object.
 */
#include "shell/json_parts.h"

namespace quilby {

// Compact, and invalid UTF-8 is replaced rather than making dump throw.
std::string json_text(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string open_array_member(const Json& head, const std::string& key) {
  std::string out = json_text(head);
  // {"a":1} becomes {"a":1, while an empty head leaves just { with no comma.
  out.pop_back();  // the closing brace
  if (!head.empty()) out += ',';
  return out + json_text(Json(key)) + ":[";
}

void JsonArrayItems::append(std::string& out, const Json& item) {
  if (!first_) out += ',';
  first_ = false;
  out += json_text(item);
}

}  // namespace quilby
