/*
 * Keeps the list of properties, which the messages also call segments, along with each one's
 * address and type code. Rows are addressed by name throughout. Saving details takes two steps:
 * property_details_input turns the body into checked values, then save_property_details writes
 * them and appends an audit row.
 */
#include "ledger/properties.h"

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include "base/json_fields.h"
#include "base/refusal.h"
#include "base/text.h"
#include "books/audit.h"

namespace quilby {

namespace {

bool counts_as_default_type(const Json& value) {
  return value.is_null() || (value.is_number() && value == 0) || (value.is_string() && value.get_ref<const std::string&>().empty());
}

int type_code_field(const Json& body) {
  auto it = body.find("type_code");
  // Absent, null, 0, 0.0 and '' all mean type 1; the text "0" does not, and is refused below.
  if (it == body.end() || counts_as_default_type(*it)) return 1;
  const std::optional<std::int64_t> code = whole_number(*it);
  if (!code || *code < 1 || *code > static_cast<std::int64_t>(PROPERTY_TYPE_CODES.size())) {
    throw bad_request("Type must be one of the IRS codes 1-8.");
  }
  return static_cast<int>(*code);
}

// Text members: absent and null read as ''; other non-text values are refused.
std::string text_member(const Json& body, const char* key, const char* wrong_type) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return {};
  if (!it->is_string()) throw bad_request(wrong_type);
  return it->get<std::string>();
}

}  // namespace

std::vector<std::string> list_property_names(SQLite::Database& db) {
  SQLite::Statement query(db, "SELECT name FROM properties ORDER BY sort_order, name");
  std::vector<std::string> names;
  while (query.executeStep()) names.push_back(query.getColumn(0).getString());
  return names;
}

void add_property(SQLite::Database& db, std::string_view name) {
  const std::string clean = trimmed(name);
  if (clean.empty()) throw bad_request("Segment name is required");
  // A new name goes to the end of the list: after orders 0, 1 and 4 it gets 5, and in an empty
  // table -1 + 1 gives 0.
  SQLite::Statement insert(db,
                           "INSERT INTO properties (name, sort_order) "
                           "VALUES (?, (SELECT COALESCE(MAX(sort_order), -1) + 1 FROM properties))");
  insert.bind(1, clean);
  try {
    insert.exec();
  } catch (const SQLite::Exception& e) {
    if (e.getExtendedErrorCode() == SQLITE_CONSTRAINT_UNIQUE) {
      throw bad_request("A segment with that name already exists");
    }
    throw;
  }
}

void delete_property(SQLite::Database& db, const std::string& name) {
  // The name is matched as given, without the trimming add_property does, and a name that matches
  // nothing is no error.
  SQLite::Statement remove(db, "DELETE FROM properties WHERE name = ?");
  remove.bind(1, name);
  remove.exec();
}

std::vector<PropertyDetails> list_property_details(SQLite::Database& db) {
  // Stored NULLs read as '' and 1, the same defaults property_details_input gives to absent
  // fields.
  SQLite::Statement query(db,
                          "SELECT name, COALESCE(address, ''), COALESCE(type_code, 1) FROM properties "
                          "ORDER BY sort_order, name");
  std::vector<PropertyDetails> list;
  while (query.executeStep()) {
    list.push_back({query.getColumn(0).getString(), query.getColumn(1).getString(), query.getColumn(2).getInt()});
  }
  return list;
}

PropertyDetails property_details_input(const Json& body) {
  PropertyDetails details;
  details.name = trimmed(text_member(body, "name", "Which property?"));
  // A missing, null or blank name gets the same sentence as one that is not text.
  if (details.name.empty()) throw bad_request("Which property?");
  details.type_code = type_code_field(body);
  details.address = trimmed(text_member(body, "address", "The address must be text."));
  return details;
}

void save_property_details(SQLite::Database& db, const PropertyDetails& details) {
  // Address and type are both overwritten, so a body without an address clears the stored one. The
  // name only selects the row and cannot be changed here.
  SQLite::Statement update(db, "UPDATE properties SET address = ?, type_code = ? WHERE name = ?");
  update.bind(1, details.address);
  update.bind(2, details.type_code);
  update.bind(3, details.name);
  if (update.exec() == 0) throw not_found("No property called \"" + details.name + "\".");
  // Reached only when a row matched. No id is at hand, so the summary's name is what identifies
  // the property.
  audit(db, "update", "property", std::nullopt, details.name + ": address/type");
}

}  // namespace quilby
