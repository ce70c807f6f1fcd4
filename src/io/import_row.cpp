/*
 * Writes one import row as a JSON object, appending to the caller's string so that many rows can
 * share one buffer.
 */
#include "io/import_row.h"

#include "io/import_json_text.h"

namespace quilby {

void append_import_row_json(std::string& out, const ImportRow& row, std::string_view more_members) {
  // The key text is copied unescaped and carries its own brace or comma, so type has to come
  // first.
  const auto member = [&](std::string_view key, std::string_view text) {
    out += key;
    append_json_string(out, text);
  };
  member("{\"type\":", row.type);
  member(",\"date\":", row.date);
  member(",\"num\":", row.num);
  member(",\"name\":", row.name);
  member(",\"memo\":", row.memo);
  member(",\"account\":", row.account);
  member(",\"split\":", row.split);
  member(",\"property\":", row.property);
  out += ",\"amount\":";
  append_json_amount(out, row.amount);
  out += row.cleared ? ",\"cleared\":true" : ",\"cleared\":false";
  if (row.fitid) member(",\"fitid\":", *row.fitid);
  out += more_members;
  out += '}';
}

}  // namespace quilby
