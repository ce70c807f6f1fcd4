#pragma once
// What every printed document (invoice, statement, remittance advice) puts at
// its head: the company's printed name, its profile and its address block,
// and the one rule for writing any address as printable lines. The address
// block is pure; letterhead reads the working database and the registry, so
// call it inside the caller's transaction.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "base/json.h"

namespace quilby {

// Street line 1, street line 2, city, state, ZIP, country.
using AddressParts = std::array<std::string_view, 6>;

// The non-blank lines, each part trimmed: the two street lines, then
// "City, ST 62704" (state alone without a city, ZIP alone without either),
// then the country.
std::vector<std::string> address_block(const AddressParts& parts);

// {company_name, company, company_addr, company_contact, company_logo}: the
// profile's trimmed company name, else the registry name of the active
// company, else "Quilby"; the profile; the address block of the profile's
// address fields; its non-blank phone, e-mail and website; its logo, as a
// list of none or one so that a page shows it only when there is one.
Json letterhead(SQLite::Database& db);

// None or one line: what a printed page iterates to show a text only when it is not blank.
Json shown_if_any(std::string_view text);

}  // namespace quilby
