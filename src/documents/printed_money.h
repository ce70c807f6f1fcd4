#pragma once
// Amounts handed to a printed page: the dollars under `key` and, under
// `key`_text, the "1,200.00" text the page shows. Pure.

#include "base/json.h"
#include "books/money.h"

namespace quilby {

void put_printed_money(Json& values, const char* key, Cents cents);

}  // namespace quilby
