/*
 * Turns the JSON object describing a CSV's columns into a ColumnLayout, and finds a field's column
 * by name. CSV_MAP_FIELDS ties the two together: a field's position there is its position in the
 * columns array. Absent, null and blank members leave the defaults standing, while a wrong type is
 * refused.
 */
#include "io/column_layout.h"

#include <algorithm>

#include "base/refusal.h"
#include "io/text_tools.h"

namespace quilby {
namespace {

// An unknown field name is a mistake in the calling code, not in the user's input, so it throws
// out_of_range rather than a refusal.
std::size_t field_index(std::string_view field) {
  const auto it = std::find(CSV_MAP_FIELDS.begin(), CSV_MAP_FIELDS.end(), field);
  if (it == CSV_MAP_FIELDS.end()) throw std::out_of_range("no layout field " + std::string(field));
  return static_cast<std::size_t>(it - CSV_MAP_FIELDS.begin());
}

[[noreturn]] void refuse() { throw bad_request("Invalid column map."); }

// A text member: absent and null read as ''.
std::string text_member(const Json& map, std::string_view key) {
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) return "";
  if (!it->is_string()) refuse();
  return std::string(detail::trim(it->get<std::string>()));
}

}  // namespace

std::string& ColumnLayout::column(std::string_view field) { return columns[field_index(field)]; }
const std::string& ColumnLayout::column(std::string_view field) const { return columns[field_index(field)]; }

ColumnLayout column_layout_from_json(const Json& map) {
  if (!map.is_object()) refuse();
  ColumnLayout layout;
  for (std::size_t f = 0; f < CSV_MAP_FIELDS.size(); ++f) layout.columns[f] = text_member(map, CSV_MAP_FIELDS[f]);
  if (const std::string order = text_member(map, "date_format"); !order.empty()) layout.date_format = order;
  // Only a JSON boolean is taken; the text "true" or the number 1 is refused.
  if (const auto flip = map.find("flip"); flip != map.end() && !flip->is_null()) {
    if (!flip->is_boolean()) refuse();
    layout.flip = flip->get<bool>();
  }
  // The check leaves exactly one character, so mark[0] is the whole mark.
  if (const std::string mark = text_member(map, "decimal_separator"); !mark.empty()) {
    if (mark != "." && mark != ",") refuse();
    layout.decimal_separator = mark[0];
  }
  if (const std::string label = text_member(map, "bank_label"); !label.empty()) layout.bank_label = label;
  return layout;
}

}  // namespace quilby
