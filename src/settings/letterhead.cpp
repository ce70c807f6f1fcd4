/*
 * Gathers the values a printed document shows at its head, from the stored profile with the
 * registry as a fallback for the name. Fields pass through text_of, so missing or non-text ones
 * count as blank, and blank parts vanish instead of leaving empty lines or stray commas.
 */
#include "settings/letterhead.h"

#include "base/text.h"
#include "settings/profile.h"
#include "vault/active_company.h"

namespace quilby {

namespace {

std::string text_of(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::vector<std::string> address_block(const AddressParts& parts) {
  std::vector<std::string> lines;
  for (int i : {0, 1}) {
    if (std::string line = trimmed(parts[i]); !line.empty()) lines.push_back(std::move(line));
  }
  const std::string city = trimmed(parts[2]);
  const std::string state = trimmed(parts[3]);
  const std::string zip = trimmed(parts[4]);
  // Each separator is added only when something stands before it: Springfield, IL and 62704 give
  // "Springfield, IL 62704", and without the state "Springfield 62704".
  std::string line = city;
  if (!state.empty()) line += (line.empty() ? "" : ", ") + state;
  if (!zip.empty()) line += (line.empty() ? "" : " ") + zip;
  if (!line.empty()) lines.push_back(std::move(line));
  if (std::string country = trimmed(parts[5]); !country.empty()) lines.push_back(std::move(country));
  return lines;
}

Json letterhead(SQLite::Database& db) {
  Json profile = read_profile(db);
  profile.erase("smtp_password");  // page values are no place for a secret
  std::string name = trimmed(text_of(profile, "company_name"));
  if (name.empty()) name = trimmed(text_of(get_active_company(), "name"));
  if (name.empty()) name = "Quilby";
  // Holds the texts themselves, because AddressParts carries only views and these must stay alive
  // while address_block reads them.
  const std::array<std::string, 6> address{text_of(profile, "address1"), text_of(profile, "address2"),
                                           text_of(profile, "city"),     text_of(profile, "state"),
                                           text_of(profile, "zip"),      text_of(profile, "country")};
  Json contact = Json::array();
  for (const char* key : {"phone", "email", "website"}) {
    // Adds one line or none, so blank contacts leave no gap and the order stays phone, email,
    // website.
    for (const Json& line : shown_if_any(text_of(profile, key))) contact.push_back(line);
  }
  return {{"company_name", name},
          {"company", profile},
          {"company_addr", address_block({address[0], address[1], address[2], address[3], address[4], address[5]})},
          {"company_contact", contact},
          {"company_logo", shown_if_any(text_of(profile, "logo_data"))}};
}

// Text of spaces alone gives [], while " 555 " gives ["555"].
Json shown_if_any(std::string_view text) {
  std::string line = trimmed(text);
  return line.empty() ? Json::array() : Json::array({line});
}

}  // namespace quilby
