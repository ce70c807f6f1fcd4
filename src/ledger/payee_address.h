#pragma once
// A payee's postal address as the printable lines of a document. Pure.

#include <string>
#include <vector>

#include "ledger/payees.h"

namespace quilby {

// The address block of addr1, addr2, city, state, zip and country.
std::vector<std::string> payee_address_block(const Payee& payee);

// The payee's value of one of PAYEE_ADDRESS_FIELDS ("" for any other name).
const std::string& payee_field(const Payee& payee, std::string_view field);

}  // namespace quilby
