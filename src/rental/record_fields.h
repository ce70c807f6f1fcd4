#pragma once
// Fields of the rental record bodies (depreciable items, trips) as their
// checks read them: trimmed text, and whether a value was left empty. Pure.

#include <string>

#include "base/columns.h"
#include "base/json_fields.h"
#include "base/text.h"
#include "base/json.h"

namespace quilby {

// Text of a body member, trimmed; absent, null and non-text read as ''.
inline std::string record_text(const Json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || !it->is_string()) return {};
  return std::string(trimmed(it->get_ref<const std::string&>()));
}

// Absent, null, or text of blanks only.
inline bool record_value_empty(const Json& body, const char* key) {
  auto it = body.find(key);
  return it == body.end() || it->is_null() || (it->is_string() && trimmed(it->get_ref<const std::string&>()).empty());
}

}  // namespace quilby
