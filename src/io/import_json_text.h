// JSON text written straight into a string, for answers of a hundred thousand
// rows where building a document first would cost more than the work itself.
// The text is what Json::dump writes for the same values. Pure functions.
#pragma once

#include <string>
#include <string_view>

#include "books/money.h"

namespace quilby {

// The text as a JSON string, quotes included.
void append_json_string(std::string& out, std::string_view text);

// Cents as the JSON number from_cents gives, e.g. -45.1 or 100.0.
void append_json_amount(std::string& out, Cents cents);

}  // namespace quilby
