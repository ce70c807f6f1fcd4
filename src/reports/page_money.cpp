/*
 * Puts an amount into a JSON object twice, as number and text.
 */
#include "reports/page_money.h"

namespace quilby {

void put_money(Json& object, const std::string& key, Cents cents) {
  object[key] = from_cents(cents);
  object[key + "_text"] = money_text(cents);
}

}  // namespace quilby
