// The column layout that reads any CSV: for each field the header of the
// column holding it, the date form, the decimal mark, the sign flip and the
// file's account name. Plain values; pure functions.
#pragma once

#include <array>
#include <utility>
#include <string>
#include <string_view>

#include "base/json.h"

namespace quilby {

// The fields a layout can place, in this order.
inline constexpr std::array<std::string_view, 9> CSV_MAP_FIELDS = {
    "date", "amount", "amount_in", "amount_out", "description", "property", "category", "reference", "memo"};

// The date forms a layout can name (`date_format`), each with the label the
// mapping screen shows for it; the first is the default.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 5> CSV_DATE_FORMATS = {{
    {"mdy", "Month/Day/Year"},
    {"dmy", "Day/Month/Year"},
    {"ymd", "Year/Month/Day"},
    {"d-mon-y", "Day-Month name-Year (23-Jan-15)"},
    {"yyyymmdd", "YYYYMMDD (20200131)"},
}};

struct ColumnLayout {
  // Header text of each field's column by CSV_MAP_FIELDS position; '' when not in the file.
  std::array<std::string, CSV_MAP_FIELDS.size()> columns;
  std::string date_format = "mdy";  // one of CSV_DATE_FORMATS
  // `decimal_separator` in the object: '.' or ','; layouts saved before it
  // existed have none and read '.'.
  char decimal_separator = '.';
  bool flip = false;                // money out shown as positive
  std::string bank_label = "Account in this file";

  std::string& column(std::string_view field);
  const std::string& column(std::string_view field) const;
};

// Reads the layout object; keys it does not know (such as `account_id` and
// `save_as`) are left to the caller. Refuses (400) "Invalid column map." for a
// value that is not an object, a member of the wrong type or a
// `decimal_separator` other than '.', ',' or ''.
ColumnLayout column_layout_from_json(const Json& map);

}  // namespace quilby
