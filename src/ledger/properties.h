#pragma once
// The rental properties, whose names are the Segments that entries, documents
// and budgets carry as text, and their tax-form details (address, type code).
// Functions take the caller's connection and run inside the caller's transaction.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "base/json.h"

namespace quilby {

struct PropertyType {
  int code;
  std::string_view label;
};

// The Schedule E property types, in the form's order.
inline constexpr std::array<PropertyType, 8> PROPERTY_TYPE_CODES{{
    {1, "Single-family residence"},
    {2, "Multi-family residence"},
    {3, "Vacation or short-term rental"},
    {4, "Commercial"},
    {5, "Land"},
    {6, "Royalties"},
    {7, "Self-rental"},
    {8, "Other"},
}};

// Ordered by sort_order, then name.
std::vector<std::string> list_property_names(SQLite::Database& db);

// Trims the name and appends it after the last property. 400 when it is empty
// or already taken.
void add_property(SQLite::Database& db, std::string_view name);

// Removes the property of exactly that name, if any; tags already carried stay.
void delete_property(SQLite::Database& db, const std::string& name);

struct PropertyDetails {
  std::string name;
  std::string address;  // '' when unset
  int type_code = 1;    // 1 when unset
};

std::vector<PropertyDetails> list_property_details(SQLite::Database& db);

// The details body read and checked in order: the name, trimmed, must be
// present ("Which property?"); an absent, null, 0 or '' type counts as 1,
// anything else must be a whole number from 1 to 8; the address is trimmed.
PropertyDetails property_details_input(const Json& body);

// Saves address and type of the property so named and writes its audit row;
// 404 when there is none.
void save_property_details(SQLite::Database& db, const PropertyDetails& details);

}  // namespace quilby
