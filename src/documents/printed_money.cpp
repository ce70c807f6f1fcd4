#include "documents/printed_money.h"

#include <string>

namespace quilby {

void put_printed_money(Json& values, const char* key, Cents cents) {
  values[key] = from_cents(cents);
  values[std::string(key) + "_text"] = money_text(cents);
}

}  // namespace quilby
