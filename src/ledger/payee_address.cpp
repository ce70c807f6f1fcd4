/*
 * Looks up a payee's address values by field name and hands six of them to the letterhead's block
 * builder.
 */
#include "ledger/payee_address.h"

#include "settings/letterhead.h"

namespace quilby {

const std::string& payee_field(const Payee& payee, std::string_view field) {
  // Static, so the reference returned for an unknown name outlives the call; the other results
  // live only as long as the payee.
  static const std::string none;
  for (std::size_t i = 0; i < PAYEE_ADDRESS_FIELDS.size(); ++i) {
    if (PAYEE_ADDRESS_FIELDS[i] == field) return payee.address[i];
  }
  return none;
}

std::vector<std::string> payee_address_block(const Payee& payee) {
  return address_block({payee_field(payee, "addr1"), payee_field(payee, "addr2"), payee_field(payee, "city"),
                        payee_field(payee, "state"), payee_field(payee, "zip"), payee_field(payee, "country")});
}

}  // namespace quilby
