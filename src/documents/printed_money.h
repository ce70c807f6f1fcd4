#pragma once
// Amounts handed to a printed page: the dollars under `key` and, under
// `key`_text, the "1,200.00" text the page shows, and quantities as a page
// shows them. Pure.

#include <string>

#include "base/json.h"
#include "books/money.h"

namespace quilby {

void put_printed_money(Json& values, const char* key, Cents cents);

// 1, 1.5 or 0.333333: no trailing zeros for whole quantities.
std::string printed_quantity(double qty);

}  // namespace quilby
