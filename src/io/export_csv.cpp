#include "io/export_csv.h"

namespace quilby {

std::string csv_safe(std::string_view text) {
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) {
    return "'" + std::string(text);
  }
  return std::string(text);
}

std::string csv_money(Cents cents) {
  // The magnitude as unsigned, so the most negative amount has one too.
  const bool negative = cents < 0;
  const unsigned long long magnitude =
      negative ? 0ULL - static_cast<unsigned long long>(cents) : static_cast<unsigned long long>(cents);
  std::string out = (negative ? "-" : "") + std::to_string(magnitude / 100) + ".";
  const unsigned long long fraction = magnitude % 100;
  out += static_cast<char>('0' + fraction / 10);
  // A zero in the last place is left out: 1250 gives "12.5", while 1205 gives "12.05".
  if (fraction % 10 != 0) out += static_cast<char>('0' + fraction % 10);
  return out;
}

void append_csv_record(std::string& out, const std::vector<std::string>& cells) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += ',';
    const std::string& cell = cells[i];
    // A semicolon or tab is quoted too: a spreadsheet that splits on it would
    // otherwise start a cell, perhaps a formula, in the middle of this one.
    if (cell.find_first_of(",;\t\"\r\n") == std::string::npos) {
      out += cell;
      continue;
    }
    out += '"';
    for (const char c : cell) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  out += "\r\n";
}

}  // namespace quilby
