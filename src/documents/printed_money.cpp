/*
 * Fills the money and quantity values a printed page shows, writing each amount as number and text
 * from the same cents.
 */
#include "documents/printed_money.h"

#include <iomanip>
#include <sstream>
#include <string>

namespace quilby {

void put_printed_money(Json& values, const char* key, Cents cents) {
  values[key] = from_cents(cents);
  values[std::string(key) + "_text"] = money_text(cents);
}

std::string printed_quantity(double qty) {
  std::ostringstream text;
  // Ten significant digits hide binary noise: 0.1 + 0.2 prints as 0.3.
  text << std::setprecision(10) << qty;
  return text.str();
}

}  // namespace quilby
