// Writing CSV made to be opened in spreadsheet programs: quoting only where
// needed, CRLF record ends, money as plain decimal numbers, and the guard
// that keeps a text cell from being run as a formula. Pure functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "books/money.h"

namespace quilby {

// A text that begins with =, +, -, @, a tab or a carriage return gets a
// leading single quote; every other text is unchanged.
std::string csv_safe(std::string_view text);

// Currency units as the shortest decimal with at least one digit after the
// point: 1.0, 12.5, 12.34, -0.05.
std::string csv_money(Cents cents);

// Appends one record: each cell quoted when it holds a comma, a semicolon, a
// tab, a double quote or a line break (inner quotes doubled), then CRLF. Cells are written as given.
void append_csv_record(std::string& out, const std::vector<std::string>& cells);

}  // namespace quilby
