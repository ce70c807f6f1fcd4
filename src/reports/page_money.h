#pragma once
// Amounts for the report pages: each amount as a currency value under its own
// key and as "1,200.00" text under key + "_text", for the printed columns.
// Pure functions, safe from any thread.

#include <string>

#include "books/money.h"
#include "base/json.h"

namespace quilby {

void put_money(Json& object, const std::string& key, Cents cents);

}  // namespace quilby
